#include "army/Forces/RiflemanController.h"

#include "army/BulletManagerSoldier.h"
#include "army/Forces/Sensors/RiflemanSensor.h"
#include "army/Forces/UnitAim.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

void RiflemanController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

// Engaging only hands over the target: the unit's own step begins the firing sequence (the aim
// pose and the first-shot delay) on its first engaged frame. Switching to the next enemy while
// engaged keeps the sequence going; dropping every target ends it, so the next engagement waits
// the delay again.
void RiflemanController::AttackingState(bool state, Transform* theTarget) {
  shootingTarget = theTarget;
  engaged = state;
  if (state) return;
  if (animator) animator->SetBool("isShooting", false);
  shootingStarted = false;
}

void RiflemanController::Update() {
  if (!engaged) return;
  // Riflemen share a sensor like the other card units: a fallen target is reported so the
  // sensor hands over the next one instead of leaving the pair aiming at a body.
  Transform* target = UnitAim::LiveTarget(shootingTarget, attackSensor);
  if (!target) return;
  if (!shootingStarted) {
    if (animator) animator->SetBool("isShooting", true);
    shootingStarted = true;
    shootDelta = kFirstShotDelay;
  }
  const bool aligned =
      UnitAim::Track(transform(), *target, {gun.get(), kGunTurnRate, kTurnRate}, targetDir);
  // Unlike the units that wait reloaded, a rifleman's reload runs only while engaged.
  shootDelta -= Time::deltaTime();
  if (aligned && shootDelta < 0) {
    Shoot();
    shootDelta = shootTime;
  }
}

void RiflemanController::Shoot() {
  if (!shootingTarget || !bulletManager) return;
  bulletManager->ShootWithTheDamage(
      shootingTarget.get(), gunOutput.get(),
      UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType));
}
