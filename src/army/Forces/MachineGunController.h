#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class AudioSource;
class BulletManagerSoldier;
class GameManager;

// A machine-gun emplacement of the level: a fixed damage per round, a round every 0.15 s at
// whatever its sensor gives it, no aiming delay. It stands still while the match is not on.
class MachineGunController : public Component {
 public:
  float shootDelta = 0;
  const float shootTime = 0.15f;
  bool engaged = false;
  bool targetIsVisible = false;
  Vector3 targetDir;
  Ref<Transform> gunOutput;
  Ref<Transform> gun;
  uint32_t layerMask = 0;
  Ref<AudioSource> audioSource1;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;
  bool hasTarget = false;
  Ref<BulletManagerSoldier> bulletManager;
  float damage = 0;

  static constexpr float kGunTurnRate = 20;
  static constexpr float kRestRate = 5;

  void Awake() override;
  void Update() override;

  void SetTarget(Transform* enemy);
  void Shoot();
};
