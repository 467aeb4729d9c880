#pragma once
#include <cstdint>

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
class RiflemanSensor;

// A rifleman standing on its card. Engaged, it holds its aim pose, swings rifle and body onto
// the target and fires a round whenever it is aligned and its reload has run out.
class RiflemanController : public Component {
 public:
  const int forceType = 1;
  float shootDelta = 0;
  float shootTime = 4;
  bool shootingStarted = false;
  Ref<Transform> gunOutput;
  Ref<Transform> gun;
  Vector3 targetDir;
  Ref<BulletManagerSoldier> bulletManager;
  Ref<ParticleSystem> shootParticle;
  Ref<Animator> animator;
  Ref<RiflemanSensor> attackSensor;
  Ref<CardController> cardController;
  uint32_t layerMask = 0;
  Ref<AudioSource> audioSource1;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool engaged = false;

  // The first round leaves this long after the aim pose is taken.
  static constexpr float kFirstShotDelay = 0.3f;
  static constexpr float kGunTurnRate = 20;
  static constexpr float kTurnRate = 30;

  void Awake() override;
  void Update() override;

  void AttackingState(bool state, Transform* theTarget);
  void Shoot();
};
