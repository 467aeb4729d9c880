/*
 * Keeps a flame burning and pulses the damager while the target still counts as an enemy.
 * SingleTargetSensor writes the target and the engaged and hasTarget flags directly, and clearing
 * hasTarget lets it hand over the next enemy. Without a target the flame goes out and the gun
 * swings back to rest.
 */
#include "army/Forces/FlameThrower.h"

#include "army/Forces/UnitAim.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

void FlameThrower::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void FlameThrower::SetTarget(Transform* enemy) {
  shootingTarget = enemy;
  engaged = true;
}

void FlameThrower::Update() {
  if (!gameManager || !gameManager->gameIsRunning) return;
  if (!engaged) {
    if (flameisOn) {
      flameisOn = false;
      if (flameParticle) flameParticle->Stop();
      if (audioSource1) audioSource1->Stop();
    }
    if (gun) UnitAim::Rest(*gun, kRestRate);
    return;
  }
  Transform* target = shootingTarget.get();
  if (!UnitAim::IsEnemy(target)) {
    // The flame goes out only on the next Update, so a target given before then keeps it burning
    // without a break.
    engaged = false;
    hasTarget = false;
    return;
  }
  // Only the gun turns, and it burns whether or not it faces the target yet.
  UnitAim::Track(transform(), *target, {.gun = gun.get(), .gunRate = kGunTurnRate}, targetDir);
  if (!flameisOn) {
    flameisOn = true;
    if (flameParticle) flameParticle->Play();
    if (audioSource1) audioSource1->Play();
  }
  shootDelta -= Time::deltaTime();
  if (shootDelta < 0) {
    // The overshoot is dropped: at 0.06 s a frame, three frames take 0.15 to -0.03, so pulses come
    // 0.18 s apart.
    shootDelta = shootTime;
    if (damager) damager->SetActive(true);
  }
}
