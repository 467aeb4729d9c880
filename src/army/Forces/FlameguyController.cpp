/*
 * Runs a flame unit from two sides: the sensor calls AttackingState to light or stop the flame,
 * and Update turns the unit and switches on the damager while aligned. Both share flameIsOn, which
 * only Update sets to true. ArmDamager loads the card's damage into the damager's carrier ahead of
 * the pulses.
 */
#include "army/Forces/FlameguyController.h"

#include "army/Forces/Sensors/FlameguySensor.h"
#include "army/Forces/UnitAim.h"
#include "effects/ProjectileNeeds.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

void FlameguyController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

// Runs when the flame starts or the sensor reports a target again, not per pulse, so a changed
// card value waits until then.
void FlameguyController::ArmDamager() {
  if (!damager) return;
  if (auto* carrier = damager->GetComponentInChildren<ProjectileNeeds>(true))
    carrier->damage = UnitAim::CardDamage(gameManager.get(), cardController.get(), forceType);
}

void FlameguyController::AttackingState(bool state, Transform* theTarget) {
  if (animator) animator->SetBool("isShooting", state);
  shootingTarget = theTarget;
  engaged = state;
  if (!state) {
    flameIsOn = false;
    if (flameParticle) flameParticle->Stop();
    return;
  }
  if (flameParticle) flameParticle->Play();
  ArmDamager();
}

void FlameguyController::Update() {
  if (!engaged) return;
  Transform* target = UnitAim::LiveTarget(shootingTarget, attackSensor);
  if (!target) return;
  // Turning away stops the pulse clock; the flame keeps burning.
  if (!UnitAim::Track(transform(), *target, {gun.get(), kGunTurnRate, kTurnRate}, targetDir))
    return;
  if (!flameIsOn) {
    flameIsOn = true;
    if (flameParticle) flameParticle->Play();
    if (animator) animator->SetBool("isShooting", true);
    ArmDamager();
  }
  // With 1.2 s left when the unit turns away, the clock resumes at 1.2. It starts at 0, so the
  // very first aligned frame pulses at once.
  shootDelta -= Time::deltaTime();
  if (shootDelta < 0) {
    shootDelta = shootTime;
    if (damager) damager->SetActive(true);
  }
}
