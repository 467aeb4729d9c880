#pragma once
#include <span>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioSource;
class BulletManagerSoldier;
class CardController;
class GameManager;
class ParticleSystem;
class RocketmanSensor;

// A rocketman standing on its card. It swings its tube and itself onto the target its sensor
// gives it, and once aligned and reloaded plays its shot; the shot's release fires the round.
class RocketmanController : public Component {
 public:
  const int forceType = 2;
  float shootDelta = 0;
  float shootTime = 4;
  bool readyToShoot = false;
  Ref<Transform> gunOutput;
  Ref<Transform> gun;
  Vector3 targetDir;
  Ref<BulletManagerSoldier> bulletManager;
  Ref<ParticleSystem> shootParticle;
  Ref<Animator> animator;
  Ref<RocketmanSensor> attackSensor;
  Ref<CardController> cardController;
  Ref<AudioSource> audioSource1;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool engaged = false;

  static constexpr float kGunTurnRate = 20;
  static constexpr float kTurnRate = 5;

  void Awake() override;
  void Update() override;

  void AttackingState(bool state, Transform* theTarget);
  void Shoot();

  std::span<const Callable> Callables() const override;
};
