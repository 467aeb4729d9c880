#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class AudioSource;
class GameManager;
class ParticleSystem;

// A flame-thrower emplacement of the level: it burns whatever its sensor hands it, a pulse of
// its burning volume every 0.15 s, at the volume's own fixed damage. Still while the match is
// not on.
class FlameThrower : public Component {
 public:
  float shootDelta = 0;
  const float shootTime = 0.15f;
  float damage = 0;
  bool engaged = false;
  bool flameisOn = false;
  bool hasTarget = false;
  Vector3 targetDir;
  Ref<GameObject> damager;
  Ref<Transform> gunOutput;
  Ref<Transform> gun;
  uint32_t layerMask = 0;
  Ref<ParticleSystem> flameParticle;
  Ref<AudioSource> audioSource1;
  Ref<GameManager> gameManager;
  Ref<Transform> shootingTarget;

  static constexpr float kGunTurnRate = 10;
  static constexpr float kRestRate = 5;

  void Awake() override;
  void Update() override;

  void SetTarget(Transform* enemy);
};
