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
  if (engaged) {
    Transform* target = shootingTarget.get();
    if (UnitAim::IsEnemy(target)) {
      targetDir = UnitAim::TargetDir(transform(), *target);
      if (gun) UnitAim::Turn(*gun, targetDir, kGunTurnRate);
      UnitAim::Turn(transform(), targetDir, kTurnRate);
      if (UnitAim::Aligned(transform(), targetDir) && readyToShoot) {
        if (animator) animator->SetTrigger("shoot");
        readyToShoot = false;
        shootDelta = shootTime;
      }
    } else if (attackSensor) {
      attackSensor->CheckTargets(target);
    }
  }
  // The reload runs while idle too: a unit that waited fires the moment it is aligned.
  if (!readyToShoot) {
    shootDelta -= Time::deltaTime();
    if (shootDelta < 0) readyToShoot = true;
  }
}

void RocketmanController::Shoot() {
  if (!shootingTarget || !bulletManager) return;
  bulletManager->ShootWithTheDamage(
      shootingTarget.get(), gunOutput.get(),
      UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType));
}

std::span<const Callable> RocketmanController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(RocketmanController, Shoot)};
  return table;
}
