#include "army/HealthController.h"

#include "army/RagdollManager.h"
#include "effects/Enabler.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

std::span<const Callable> HealthController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(HealthController, MatNormal),
                                   LEGION_CALLABLE(HealthController, DeadMat)};
  return table;
}

void HealthController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void HealthController::Update() {
  // Only a hit shows a hidden bar again (ReduceHealth wakes this): until then nothing to do.
  if (healthCanvas && healthCanvas->activeSelf() &&
      !UpdateBar(Time::deltaTime(), maxHealth != 0 ? currentHealth / maxHealth : 0,
                 static_cast<float>(Time::time())))
    return;
  SetUpdateResting(true);
}

void HealthController::SetHealth(int theLevel) {
  // maxHealth stays the level-1 value: the bar of a stronger soldier starts over-full.
  currentHealth = maxHealth * static_cast<float>(theLevel) *
                  (1 + (gameManager ? gameManager->skillHealthBonus : 0.0f));
}

void HealthController::ReduceHealth(float damage, Transform* attackerT, bool itsExplosion) {
  if (isDead) return;
  // The dodge is only a mark: the hit lands in full either way.
  if (hasDodge && Random::Range(0, kDodgeOdds) == 1 && dodgeEnabler)
    dodgeEnabler->EnableObject(transform().position(), 0);
  currentHealth -= damage;
  if (healthLine && maxHealth != 0) healthLine->SetFillAmount(currentHealth / maxHealth);
  lastHitTime = static_cast<float>(Time::time());
  if (currentHealth > 0) {
    // Hidden until the first hit, like the enemies' bars: a soldier waiting by the board or
    // packed in the bucket shows none, so the bars never run together into strips.
    if (healthCanvas && !healthCanvas->activeSelf()) {
      healthCanvas->SetActive(true);
      UpdateBar(0, maxHealth != 0 ? currentHealth / maxHealth : 0, lastHitTime);
    }
    SetUpdateResting(false);
    SetMaterial(whiteMat);
    Invoke("MatNormal", kFlashTime);
    return;
  }
  attacker = attackerT;
  isDead = true;
  if (audioSource && deathSound) audioSource->PlayOneShot(deathSound);
  if (healthCanvas) healthCanvas->SetActive(false);
  gameObject().SetTag("Untagged");
  if (gameManager) gameManager->CheckRemainSoldiers(&gameObject());
  if (ragdollManager) ragdollManager->ToggleRagdoll(true, attackerT, itsExplosion);
  DeadMat();
}

void HealthController::MatNormal() {
  // The timer of an earlier hit can run out after death and would repaint the corpse.
  if (isDead) return;
  SetMaterial(normalMat);
}

void HealthController::DeadMat() {
  SetMaterial(deadMat);
}
