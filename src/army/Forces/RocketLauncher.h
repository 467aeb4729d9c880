#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioSource;
class CardController;
class GameManager;
class ParticleSystem;
class RocketLauncherSensor;

// The rocket launcher of a card: its rack swings onto the target and, aligned and reloaded,
// lets its homing rockets go one after the other.
class RocketLauncher : public Component {
 public:
  const int forceType = 3;
  float shootDelta = 0;
  float shootTime = 4;
  bool readyToShoot = false;
  Vector3 targetDir;
  Ref<Transform> holder;
  Ref<ParticleSystem> shootParticle;
  Ref<Animator> animator;
  Ref<AudioSource> audioSource1;
  Ref<CardController> cardController;
  Ref<RocketLauncherSensor> attackSensor;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool engaged = false;
  std::vector<Ref<GameObject>> rocketModels;
  std::vector<Ref<GameObject>> realRockets;
  int rocketIndex = 0;

  static constexpr float kHolderTurnRate = 7;

  void Awake() override;
  void Update() override;

  void AttackingState(bool state, Transform* theTarget);
  void Shoot();
};
