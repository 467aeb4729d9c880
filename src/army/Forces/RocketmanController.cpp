/*
 * Aims tube and body at the sensor's target and, once ready, plays a shot animation whose release
 * calls Shoot to fire from the bullet pool.
 */
#include "army/Forces/RocketmanController.h"

#include "army/BulletManagerSoldier.h"
#include "army/Forces/Sensors/RocketmanSensor.h"
#include "army/Forces/UnitAim.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

void RocketmanController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void RocketmanController::AttackingState(bool state, Transform* theTarget) {
  shootingTarget = theTarget;
  engaged = state;
}

void RocketmanController::Update() {
  // Tube and body swing; the shot animation's release fires the round.
  UnitAim::ReloadingStep(*this, &transform(), {gun.get(), kGunTurnRate, kTurnRate}, [this] {
    if (animator) animator->SetTrigger("shoot");
  });
}

void RocketmanController::Shoot() {
  // The round goes to the target held at release, which may differ from the one aimed at when the
  // animation began; with none held, nothing is fired.
  if (!shootingTarget || !bulletManager) return;
  bulletManager->ShootWithTheDamage(
      shootingTarget.get(), gunOutput.get(),
      UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType));
}

// Shoot has to stay listed here for the animation to reach it by name.
std::span<const Callable> RocketmanController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(RocketmanController, Shoot)};
  return table;
}
