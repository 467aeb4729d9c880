#include "army/Forces/RiflemanController.h"

#include "army/BulletManagerSoldier.h"
#include "army/Forces/Sensors/RiflemanSensor.h"
#include "army/Forces/UnitAim.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

void RiflemanController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void RiflemanController::AttackingState(bool state, Transform* theTarget) {
  shootingTarget = theTarget;
  engaged = state;
  if (animator) animator->SetBool("isShooting", state);
  shootingStarted = state;
}

void RiflemanController::Update() {
  if (!engaged) return;
  Transform* target = shootingTarget.get();
  if (!UnitAim::IsEnemy(target)) {
    // Riflemen share a sensor like the other card units: a fallen target is reported so the
    // sensor hands over the next one instead of leaving the pair aiming at a body.
    if (attackSensor) attackSensor->CheckTargets(target);
    return;
  }
  if (!shootingStarted) {
    if (animator) animator->SetBool("isShooting", true);
    shootingStarted = true;
    shootDelta = kFirstShotDelay;
  }
  targetDir = UnitAim::TargetDir(transform(), *target);
  if (gun) UnitAim::Turn(*gun, targetDir, kGunTurnRate);
  UnitAim::Turn(transform(), targetDir, kTurnRate);
  shootDelta -= Time::deltaTime();
  if (UnitAim::Aligned(transform(), targetDir) && shootDelta < 0) {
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
