#include "enemies/PlayerBase.h"

#include "match/GameManager.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"

std::span<const Callable> PlayerBase::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(PlayerBase, MatNormal),
                                   LEGION_CALLABLE(PlayerBase, MatWhite),
                                   LEGION_CALLABLE(PlayerBase, DeadMat)};
  return table;
}

void PlayerBase::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void PlayerBase::ReduceHealth(float damage) {
  if (isDead || !gameManager || !gameManager->gameIsRunning) return;
  healthAmount -= maxHealth != 0 ? damage / maxHealth : 1.0f;
  if (slider) slider->SetValue(healthAmount);
  if (healthAmount <= 0) {
    isDead = true;
    if (healthCanvas) healthCanvas->SetActive(false);
    // The ruin keeps standing; it only shows what happened.
    DeadMat();
    gameManager->Lose();
    return;
  }
  Haptics::Buzz(Haptics::Moment::BaseHit);
  MatWhite();
  if (healthCanvas) healthCanvas->SetActive(true);
}

void PlayerBase::MatWhite() {
  SetMaterial(whiteMat);
  Invoke("MatNormal", kFlashTime);
}

void PlayerBase::MatNormal() {
  // A flash that ends after the fall must not repaint the ruin.
  if (isDead) return;
  SetMaterial(normalMat);
}

void PlayerBase::DeadMat() {
  SetMaterial(deadMat);
}

Routine PlayerBase::HealthCanvasState() {
  if (showDelta > 0) {
    // The running display period starts over.
    showDelta = 0;
    co_return;
  }
  if (healthCanvas) healthCanvas->SetActive(true);
  // One frame shown counts before the test, so a second request always finds a period running.
  do {
    showDelta += Time::deltaTime();
    co_await NextFrame{};
  } while (showDelta < kShowTime);
  showDelta = 0;
  if (healthCanvas) healthCanvas->SetActive(false);
}

void PlayerBase::SetMaterial(const std::shared_ptr<Material>& m) {
  for (const Ref<MeshRenderer>& r : renderes)
    if (r && m) r->SetMaterial(m);
}
