/*
 * Turns the gun onto the target handed over by its sensor and fires in two stages: Update starts
 * the animation, and the animation's release calls Shoot, listed by name in Callables.
 */
#include "army/Forces/AntitankController.h"

#include "army/BulletManagerSoldier.h"
#include "army/Forces/Sensors/AntitankSensor.h"
#include "army/Forces/UnitAim.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

void AntitankController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void AntitankController::AttackingState(bool state, Transform* theTarget) {
  shootingTarget = theTarget;
  engaged = state;
}

void AntitankController::Update() {
  // The whole gun turns; the firing animation's release fires the round.
  UnitAim::ReloadingStep(*this, &transform(), {.bodyRate = kTurnRate}, [this] {
    if (animator) animator->SetTrigger("shoot");
  });
}

void AntitankController::Shoot() {
  // The sensor can clear the target between the trigger and the release; a release without one
  // fires nothing and shows no flash.
  if (!shootingTarget) return;
  if (bulletManager)
    bulletManager->ShootWithTheDamage(
        shootingTarget.get(), gunOutput.get(),
        UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType));
  if (shootParticle) shootParticle->Play();
}

std::span<const Callable> AntitankController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(AntitankController, Shoot)};
  return table;
}
