#pragma once
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

class Camera;
class DamageEnabler;
class Enabler;
class Animator;
class GameObject;
class HealthControllerEnemy;
class HumanoidRig;
class Transform;
class ParticleSystem;
class Scene;

// A plain enemy for the battlefield and for tests: a red toy soldier that stands where it is
// put, carries the tag "Enemy", takes every kind of player damage through its health with the
// bar, the blood, the numbers and the flash, can be stunned and falls as a ragdoll. It never
// looks for soldiers by itself.
class EnemyDummy {
 public:
  struct Wiring {
    Ref<Camera> gameCamera;
    Ref<Enabler> bloodEnabler;
    Ref<DamageEnabler> damageEnabler;
    float maxHealth = 1000;
    int enemyValue = 5;
  };

  static constexpr float kBodyRadius = 0.45f;
  static constexpr float kBodyHeight = 2.0f;
  static constexpr float kBarHeight = 1.55f;

  static Template Recipe(const Wiring& wiring);
  static GameObject& Build(Scene& scene, const Wiring& wiring);
  // Little stars circling over a dazed head; every enemy's stun effect.
  static void StunStars(ParticleSystem& ps);
  // What every enemy's health needs of its figure, shared by the dummy and the enemy
  // templates: the stun stars `starsHeight` above the root (hidden until a stun), the normal,
  // white and dead looks of the rig's parts, and the ragdoll that falls on death.
  static void DressHealth(Scene& scene, Transform& root, HumanoidRig& rig, Animator& animator,
                          HealthControllerEnemy& health, float starsHeight);
};
