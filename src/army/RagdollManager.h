#pragma once
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class Animator;
class Collider;
class Rigidbody;

// Turns an animated character into loose bodies when it dies, pushes it away from its killer,
// freezes it three seconds later and can sink the corpse into the ground. Soldiers and enemies
// share it; it sits on the character's model, below the object that carries the character's
// own body, so only the limbs are collected.
class RagdollManager : public Component {
 public:
  std::vector<Ref<Rigidbody>> ragBodies;
  std::vector<Ref<Collider>> ragColliders;
  Ref<Animator> animator;
  const float upPower = 300;
  const float attackerPower = 120;
  Ref<Rigidbody> pelvisRb;
  Ref<Transform> soldierT;
  bool noAnimator = false;
  bool disappear = false;

  // The corpse sinks to this depth before it is removed.
  static constexpr float kSinkDepth = -8.0f;
  static constexpr float kSinkSpeed = 2.0f;

  void Start() override;
  // Gathers the limbs' bodies and colliders under this object. The character builders call it
  // once the ragdoll is built, so that a character that wakes in the middle of a fight (a
  // reserve enemy marching in) takes no memory for it; Start gathers them only if nobody did.
  void CollectLimbs();

  // Loose bodies (true) or animation (false); a kill pushes the pelvis away from attackerPos.
  void ToggleRagdoll(bool state, Transform* attackerPos, bool itsExplosion);
  void FreezeRagdoll();

  std::span<const Callable> Callables() const override;

 private:
  Routine SinkIE();
};
