#pragma once
#include <span>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AntitankSensor;
class AudioSource;
class BulletManagerSoldier;
class CardController;
class GameManager;
class ParticleSystem;

// The antitank gun on its card: the whole gun turns onto the target, and each shot, released
// by the firing animation, throws a muzzle flash.
class AntitankController : public Component {
 public:
  const int forceType = 5;
  float shootDelta = 0;
  float shootTime = 4;
  bool readyToShoot = false;
  Ref<Transform> gunOutput;
  Vector3 targetDir;
  Ref<BulletManagerSoldier> bulletManager;
  Ref<ParticleSystem> shootParticle;
  Ref<Animator> animator;
  Ref<CardController> cardController;
  Ref<AudioSource> audioSource1;
  Ref<AntitankSensor> attackSensor;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool engaged = false;

  static constexpr float kTurnRate = 7;

  void Awake() override;
  void Update() override;

  void AttackingState(bool state, Transform* theTarget);
  void Shoot();

  std::span<const Callable> Callables() const override;
};
