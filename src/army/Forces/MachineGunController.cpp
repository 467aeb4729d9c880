/*
 * Fires pooled rounds at a steady rate while the target counts as an enemy. SingleTargetSensor
 * sets the target and flags, Update tracks and counts down, and Shoot passes the fixed damage to
 * the bullet manager. Without a target the gun swings back to rest.
 */
#include "army/Forces/MachineGunController.h"

#include "army/BulletManagerSoldier.h"
#include "army/Forces/UnitAim.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"

void MachineGunController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void MachineGunController::SetTarget(Transform* enemy) {
  shootingTarget = enemy;
  engaged = true;
}

void MachineGunController::Update() {
  if (!gameManager || !gameManager->gameIsRunning) return;
  if (!engaged) {
    if (gun) UnitAim::Rest(*gun, kRestRate);
    return;
  }
  Transform* target = shootingTarget.get();
  if (UnitAim::IsEnemy(target)) {
    // Only the gun turns, and it fires whether or not it faces the target yet.
    UnitAim::Track(transform(), *target, {.gun = gun.get(), .gunRate = kGunTurnRate}, targetDir);
    shootDelta -= Time::deltaTime();
    // At 0.04 s a frame, four frames take 0.15 to -0.01, so rounds leave 0.16 s apart.
    if (shootDelta < 0) {
      shootDelta = shootTime;
      Shoot();
    }
  } else {
    engaged = false;
    // Frees the gun for the sensor; left set, a target that died inside the volume would block
    // every later enemy.
    hasTarget = false;
  }
}

void MachineGunController::Shoot() {
  if (bulletManager && shootingTarget)
    bulletManager->ShootWithTheDamage(shootingTarget.get(), gunOutput.get(), damage);
  if (audioSource1) audioSource1->Play();
}
