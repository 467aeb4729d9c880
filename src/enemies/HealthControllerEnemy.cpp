#include "enemies/HealthControllerEnemy.h"

#include "army/RagdollManager.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

std::span<const Callable> HealthControllerEnemy::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(HealthControllerEnemy, BackToIdle),
                                   LEGION_CALLABLE(HealthControllerEnemy, MatNormal),
                                   LEGION_CALLABLE(HealthControllerEnemy, MatWhite),
                                   LEGION_CALLABLE(HealthControllerEnemy, DeadMat),
                                   LEGION_CALLABLE(HealthControllerEnemy, Stun)};
  return table;
}

void HealthControllerEnemy::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void HealthControllerEnemy::Start() {
  // From level 4 on every level adds 80; a level that follows a loss weakens every enemy.
  const int level = gameManager ? gameManager->currentLevel : 1;
  const float factor = gameManager ? gameManager->reduceHealthFactor : 1.0f;
  const float base = level < 4 ? maxHealth : maxHealth + 80.0f * static_cast<float>(level) - 240.0f;
  maxHealth = base * factor;
  currentHealth = maxHealth;
}

void HealthControllerEnemy::Update() {
  // A hidden bar need not turn: it faces the camera at once when it shows, and only a hit
  // shows it (ReduceHealth), which wakes this again. Until then a waiting army's thousand
  // health components cost no frame time, nor do those of a melee hit once and long ago.
  if (healthCanvas && healthCanvas->activeSelf() &&
      !UpdateBar(Time::deltaTime(), maxHealth != 0 ? currentHealth / maxHealth : 0,
                 static_cast<float>(Time::time())))
    return;
  SetUpdateResting(true);
}

void HealthControllerEnemy::ReduceHealth(float damage, Transform* attackerT, bool itsExplosion,
                                         bool needsCalling) {
  if (isDead) return;
  currentHealth -= damage;
  if (healthLine && maxHealth != 0) healthLine->SetFillAmount(currentHealth / maxHealth);
  if (damage < kNoNumberDamage && damageEnabler)
    damageEnabler->EnableObject(transform(), damage, damageOffset);
  if (bloodEnabler) bloodEnabler->EnableObject(transform().position(), 0);
  lastHitTime = static_cast<float>(Time::time());
  if (currentHealth > 0) {
    if (healthCanvas && !healthCanvas->activeSelf()) {
      // Hidden until the first hit; it shows already facing the camera, if it tells something
      // where it stands.
      healthCanvas->SetActive(true);
      FaceCamera();
      UpdateBar(0, maxHealth != 0 ? currentHealth / maxHealth : 0, lastHitTime);
    }
    SetUpdateResting(false);
    MatWhite();
    return;
  }
  attacker = attackerT;
  isDead = true;
  if (audioSource && deathSound) audioSource->PlayOneShot(deathSound);
  if (healthCanvas) healthCanvas->SetActive(false);
  gameObject().SetTag("Untagged");
  if (ragdollManager) ragdollManager->ToggleRagdoll(true, attackerT, itsExplosion);
  DeadMat();
  if (gameManager) {
    gameManager->ChangeCoin(gameManager->KillCoins(enemyValue));
    gameManager->CheckEnemiesOnGround(&gameObject(), needsCalling);
  }
  // Leaving the formation slot frees it for a reserve enemy.
  transform().SetParent(nullptr, true);
  if (stunParticle) stunParticle->SetActive(false);
}

void HealthControllerEnemy::Stun() {
  if (isDead || isStunned) return;
  if (thisAnimator) thisAnimator->SetTrigger("stun");
  if (stunParticle) stunParticle->SetActive(true);
  Invoke("BackToIdle", kStunTime);
}

void HealthControllerEnemy::BackToIdle() {
  if (isDead) return;
  if (thisAnimator) thisAnimator->SetTrigger("idle");
  if (stunParticle) stunParticle->SetActive(false);
}

void HealthControllerEnemy::MatWhite() {
  SetMaterial(whiteMat);
  Invoke("MatNormal", kFlashTime);
}

void HealthControllerEnemy::MatNormal() {
  if (isDead) return;
  SetMaterial(normalMat);
}

void HealthControllerEnemy::DeadMat() {
  SetMaterial(deadMat);
}
