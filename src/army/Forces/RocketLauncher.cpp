/*
 * Launches the rack's rockets in turn. Update leaves aim and reload to ReloadingStep, which calls
 * back into Shoot; Shoot gives the next rocket its target and the card's damage, then detaches and
 * activates it. The sensor supplies the target through AttackingState.
 */
#include "army/Forces/RocketLauncher.h"

#include "army/Forces/Sensors/RocketLauncherSensor.h"
#include "army/Forces/UnitAim.h"
#include "effects/ProjectileNeeds.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "powerups/RocketController.h"

void RocketLauncher::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void RocketLauncher::AttackingState(bool state, Transform* theTarget) {
  shootingTarget = theTarget;
  engaged = state;
}

void RocketLauncher::Update() {
  // Only the rack turns, and it lets its rocket go itself.
  UnitAim::ReloadingStep(*this, holder.get(), {.bodyRate = kHolderTurnRate}, [this] { Shoot(); });
}

void RocketLauncher::Shoot() {
  if (realRockets.empty()) return;
  if (rocketIndex < 0 || rocketIndex >= static_cast<int>(realRockets.size())) rocketIndex = 0;
  if (GameObject* r = realRockets[rocketIndex].get()) {
    auto* rocket = r->GetComponent<RocketController>();
    if (rocket) {
      // A rocket never launched before has not recorded its place on the rack yet.
      rocket->RecordMount();
      rocket->target = shootingTarget;
    }
    // Detaching comes after RecordMount, which needs the rocket still on the rack. Target and
    // damage are in place before activation, so the rocket has them from its first active moment.
    r->transform().SetParent(nullptr, true);
    if (auto* carrier = r->GetComponentInChildren<ProjectileNeeds>(true))
      carrier->damage = UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType);
    r->SetActive(true);
  }
  // An empty slot still uses up the launch; with 4 rockets, 3 becomes 4 and wraps to 0.
  rocketIndex += 1;
  if (rocketIndex == static_cast<int>(realRockets.size())) rocketIndex = 0;
  if (shootParticle) shootParticle->Play();
}
