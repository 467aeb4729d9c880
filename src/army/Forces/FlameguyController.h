#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioSource;
class CardController;
class FlameguySensor;
class GameManager;
class ParticleSystem;

// The flame unit of a card. While it has a target its flame burns; facing the target, it
// switches on its burning volume once every reload period of aligned time.
class FlameguyController : public Component {
 public:
  const int forceType = 6;
  float shootDelta = 0;
  float shootTime = 4;
  bool flameIsOn = false;
  Ref<Transform> gun;
  Ref<GameObject> damager;
  Vector3 targetDir;
  Ref<ParticleSystem> flameParticle;
  Ref<Animator> animator;
  Ref<AudioSource> audioSource1;
  Ref<FlameguySensor> attackSensor;
  Ref<CardController> cardController;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool engaged = false;

  static constexpr float kGunTurnRate = 20;
  static constexpr float kTurnRate = 20;

  void Awake() override;
  void Update() override;

  void AttackingState(bool state, Transform* theTarget);

 private:
  void ArmDamager();
};
