#pragma once
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

class Animator;
class Collider;
class Rigidbody;

// How many ragdolls of a scene are loose at once. Each is eleven jointed bodies in the physics
// world; a bomb in a horde kills dozens in one frame, and past the cap a figure falls by a
// canned tip-over instead, which costs the physics nothing.
class RagdollBudget : public SceneSystem {
 public:
  static constexpr int kDefaultCap = 24;
  int cap = kDefaultCap;
  int live = 0;
  // Canned falls since the scene began, for the stats and the tests.
  int cannedFalls = 0;

  static RagdollBudget& Of(Scene& scene);
};

// Turns an animated character into loose bodies when it dies, pushes it away from its killer,
// freezes it three seconds later and can sink the corpse into the ground. Soldiers and enemies
// share it; it sits on the character's model, below the object that carries the character's
// own body, so only the limbs are collected. With the scene's ragdolls at their cap the figure
// keeps its last pose and tips over away from its killer instead, and sinks all the same.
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
  // How long a fall stays loose (or tipping) before it freezes.
  static constexpr float kLooseSeconds = 3.0f;
  // The canned fall: a quarter turn about the soles, falling as if under gravity, then a
  // small bounce; the figure lies this high over the ground (about half a chest's depth).
  static constexpr float kTipSeconds = 0.55f;
  static constexpr float kBounceSeconds = 0.3f;
  static constexpr float kLieHeight = 0.15f;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Gathers the limbs' bodies and colliders under this object. The character builders call it
  // once the ragdoll is built, so that a character that wakes in the middle of a fight (a
  // reserve enemy marching in) takes no memory for it; Start gathers them only if nobody did.
  void CollectLimbs();

  // Loose bodies (true) or animation (false); a kill pushes the pelvis away from attackerPos.
  void ToggleRagdoll(bool state, Transform* attackerPos, bool itsExplosion);
  void FreezeRagdoll();

  // Whether this figure's fall is a loose ragdoll now, or the canned tip-over.
  bool loose() const { return loose_; }
  bool tipping() const { return tipping_; }
  // The canned fall's turn, in degrees, `t` seconds after the death.
  static float TipAngle(float t);

  std::span<const Callable> Callables() const override;

 private:
  Routine SinkIE();
  void SetLimbsLoose(bool state);
  void StartTip(Vector3 away);
  void ReleaseBudget();

  bool loose_ = false;
  bool tipping_ = false;
  float tipTime_ = 0;
  Vector3 tipPivot_, tipAxis_, tipStartPosition_;
  Quaternion tipStartRotation_;
};
