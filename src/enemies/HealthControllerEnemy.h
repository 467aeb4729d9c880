#pragma once
#include <memory>
#include <span>
#include <vector>

#include "effects/HealthLook.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioClip;
class AudioSource;
class Camera;
class DamageEnabler;
class Enabler;
class GameManager;
class Image;
class Material;
class MeshRenderer;
class RagdollManager;

// The health of every enemy, foot soldier and vehicle alike: the one door through which the
// player's damage reaches it. Shows a bar, a damage number and blood on every hit, flashes,
// can be stunned, and on death falls, pays its coins and is booked with the match.
class HealthControllerEnemy : public Component, public HealthLook {
 public:
  int enemyValue = 0;
  float maxHealth = 1000;
  float currentHealth = 1;
  bool isDead = false;
  Ref<Transform> attacker;
  Vector3 damageOffset;
  Ref<Enabler> bloodEnabler;
  Ref<DamageEnabler> damageEnabler;
  Ref<DamageEnabler> damageEnablerCrit;
  Ref<Animator> thisAnimator;
  Ref<GameManager> gameManager;
  Ref<RagdollManager> ragdollManager;
  bool isStunned = false;
  Ref<GameObject> stunParticle;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> deathSound;

  // Hits this large are kill switches, not damage worth showing.
  static constexpr float kNoNumberDamage = 1000000.0f;
  static constexpr float kStunTime = 2.0f;

  void Awake() override;
  void Start() override;
  void Update() override;

  void ReduceHealth(float damage, Transform* attackerT, bool itsExplosion, bool needsCalling);
  void Stun();
  void BackToIdle();
  void MatWhite();
  void MatNormal();
  void DeadMat();

  std::span<const Callable> Callables() const override;

 private:
};
