#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsSetting.h"

class Collider;
class PhysicsWorld;

enum class ForceMode {
  Force,           // mass × length / s², spread over the next step
  Acceleration,    // length / s², spread over the next step, ignores mass
  Impulse,         // mass × length / s, at once
  VelocityChange,  // length / s, at once, ignores mass
};

// Motion locks in world axes.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

enum class CollisionDetectionMode {
  Discrete,
  // Swept-sphere tests whenever the body moves more than a fifth of its smallest size in one
  // step; free for slow bodies, and what keeps flying soldiers out of the ground.
  Continuous,
};

// A simulated body. Dynamic bodies move under forces and write their pose back to the
// transform after every step; kinematic ones follow their transform (or MovePosition) and
// push dynamic ones out of the way. Its colliders are those on its object and children that
// have no nearer Rigidbody. The body's origin is its transform's position; the centre of
// mass sits at the middle of its solid colliders.
//
// The designer fields are applied at the next step and before any operation on the body, so
// `isKinematic = false; AddForce(v, ForceMode::Impulse)` throws a body that was kinematic.
// Switching isKinematic either way starts the body at rest.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  template <class T>
  using Setting = PhysicsSetting<T, Rigidbody>;
  Setting<float> mass{this, 1.0f};
  Setting<float> drag{this, 0.0f};          // linear damping per second: v /= 1 + drag × dt
  Setting<float> angularDrag{this, 0.05f};  // the same for the spin
  Setting<bool> useGravity{this, true};
  Setting<bool> isKinematic{this, false};
  Setting<RigidbodyConstraints> constraints{this, RigidbodyConstraints::None};
  Setting<CollisionDetectionMode> collisionDetectionMode{this, CollisionDetectionMode::Continuous};

  // Zero for a kinematic body: it has no velocity of its own.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

  // Moves the body to a pose during the next step: a kinematic body sweeps there and pushes
  // what is in the way; a dynamic one is placed there keeping its velocity. The transform
  // follows after the step.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  // The centre of mass in the transform's frame (unscaled). By default the middle of the
  // solid colliders; a set one stays put whatever colliders come and go.
  Vector3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The colliders that currently move with this body.
  int colliderCount() const { return static_cast<int>(solids_.size() + triggers_.size()); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class RagdollBuilder;
  template <class, class>
  friend class PhysicsSetting;
  // Bullet's body, its compound shape and its motion state: RigidbodyInternal.h.
  struct Impl;

  // Pushes changed designer fields into the body (and the world) before it is used.
  void Prepare();
  // A designer field changed: the world looks at this body at its next sync.
  void SettingChanged();
  void SetMotionPose(Vector3 origin, Quaternion rotation);

  // Read for every body at every step: kept right after the designer fields, so that a body
  // with nothing to do costs the poll one cache line.
  bool registered_ = false;
  bool inWorld_ = false;
  bool dirty_ = false;  // needs (re)adding to the world
  bool appliedKinematic_ = false;
  bool appliedGravity_ = true;
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  bool noted_ = false;       // on the world's list of bodies whose fields changed
  bool moveParked_ = false;  // on its list of bodies out of the world with a move to write
  float appliedMass_ = 1.0f;
  RigidbodyConstraints appliedConstraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode appliedDetection_ = CollisionDetectionMode::Continuous;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<Impl> impl_;
  static constexpr size_t kReservedColliders = 8;
  std::vector<Collider*> solids_;    // in the order of the compound's children
  std::vector<Collider*> triggers_;  // trigger colliders riding on this body
  Vector3 centerOfMass_;
  bool customCenterOfMass_ = false;
  // Bullet's frame for the body within the transform's frame: on the shape itself for a
  // single collider, on the centre of mass for a compound.
  Vector3 framePosition_;
  Quaternion frameRotation_;
  bool single_ = false;
  float appliedDrag_ = -1, appliedAngularDrag_ = -1, appliedDt_ = -1;
  uint64_t syncedVersion_ = 0;  // transform version the body last agreed with
  uint64_t serial_ = 0;         // registration order: the world visits bodies in it
  uint64_t pollStamp_ = 0;      // the sync that last listed it
  const Transform* appliedParent_ = nullptr;
  int depth_ = 0;
  uint32_t group_ = 0, mask_ = 0;
  // Joints of the world's list that hold this body: most bodies have none, and need not look
  // through the thousands that a horde's waiting ragdolls keep there.
  int jointCount_ = 0;
  Vector3 movePosition_;
  Quaternion moveRotation_;
  Vector3 preStepVelocity_;
  Vector3 preStepOrigin_;
  float ccdThreshold_ = 0, ccdRadius_ = 0;
};
