#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

class Collider;
class JointConstraint;
class Rigidbody;

// One Bullet world per scene, created the first time something asks for it. It steps once
// per fixed step, right after every FixedUpdate, and then delivers the trigger and collision
// events of that step.
//
// Around the step: static and kinematic colliders are pushed in from their transforms
// (kinematic bodies through their motion state, so they push what they meet), dynamic
// bodies write their pose back after it. Events are gathered into a list first and
// delivered from it, so handlers may enable, disable, move or destroy anything.
//
// Bullet finds the pairs and solves the solid ones. Trigger pairs skip its contact machinery:
// the volumes are tested exactly, which is what keeps hundreds of big sensors affordable.
// Queries do not use Bullet's broadphase either but a box tree per layer, so a ray pays only
// for the layers of its mask. Fast bodies are swept after the step (Bullet's own sweep
// serves only single convex shapes).
class PhysicsWorld : public SceneSystem, private TransformWatcher {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Of(Scene& scene);

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);

  void FixedStep(float dt) override;
  // Brings the world up to date with transforms and designer fields. Queries call this
  // themselves; it costs nothing when nothing changed.
  void SyncTransforms();
  // The part of it that queries need: the colliders' boxes and shapes.
  void SyncForQueries();

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
               RaycastHit& hit, QueryTriggerInteraction triggers);
  // Appends every hit, nearest first; returns how many were added.
  int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                 QueryTriggerInteraction triggers, std::vector<RaycastHit>& out);
  // Appends every collider touching the sphere (each once); returns how many were added.
  int OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                    QueryTriggerInteraction triggers, std::vector<Collider*>& out);

  // Joints between two bodies. The world keeps a joint in the simulation exactly while
  // both bodies are; the caller owns the constraint and removes it before deleting it.
  // Constraints are made inside the physics library (RagdollBuilder): outside it they are
  // opaque.
  void AddJoint(JointConstraint& joint, Rigidbody& a, Rigidbody& b);
  void RemoveJoint(JointConstraint& joint);
  // Solid contacts between the two bodies are skipped (parts of one ragdoll).
  void IgnoreCollision(Rigidbody& a, Rigidbody& b);

  // Pairs overlapping (trigger) or touching (solid, with a dynamic side) after the last step.
  int triggerPairCount() const { return triggerPairs_; }
  int contactPairCount() const { return contactPairs_; }
  int broadphasePairCount() const;
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }

 private:
  friend class Collider;
  friend class Rigidbody;
  // Bullet's world and what only the physics sources may see of it: PhysicsWorldInternal.h.
  struct Impl;
  class PairFilter;
  class SweepCallback;
  class RayVisitor;
  class SphereVisitor;
  struct QueryTrees;

  struct Contact {
    uint64_t key;
    Collider* a;  // the lower id
    Collider* b;
    float distance;
    Vector3 point;
    Vector3 normal;  // from b towards a
    bool trigger;
    int missing;  // steps a solid contact has not been seen
  };
  enum class EventKind : uint8_t { Enter, Stay, Exit, CollisionEnter };
  struct Event {
    EventKind kind;
    Collider* a;
    Collider* b;
    uint32_t genA, genB;
    Vector3 point, normal, relativeVelocity;  // collisions only; normal from b to a
  };
  struct Joint {
    JointConstraint* constraint;
    Rigidbody* a;
    Rigidbody* b;
    bool inWorld;
  };

  // Called by colliders and bodies.
  void RegisterCollider(Collider& c);
  void UnregisterCollider(Collider& c);
  void ForgetCollider(Collider& c);
  void RegisterBody(Rigidbody& rb);
  void UnregisterBody(Rigidbody& rb);
  void ForgetBody(Rigidbody& rb);
  void PrepareBody(Rigidbody& rb);
  // What changed since the last sync, so that a sync reads only that: fields of a collider
  // or body, the transforms carrying colliders, and moves of bodies out of the world.
  void NoteCollider(Collider& c);
  void NoteBody(Rigidbody& rb);
  void ParkMove(Rigidbody& rb);
  void WatchedTransformChanged(Transform& t) override;
  void WatchedTransformForgotten(Transform& t) override;
  void ListCollidersToPoll();
  void ListBodiesToPoll();
  template <class T>
  static bool BySerial(const T* a, const T* b) {
    return a->serial_ < b->serial_;
  }
  void InsertLive(Rigidbody& rb);
  void EraseLive(Rigidbody& rb);

  void Sync(bool beforeStep, float dt, bool bodies = true);
  void PollCollider(Collider& c);
  void PollBody(Rigidbody& rb, bool beforeStep, float dt);
  void ApplySettings(Rigidbody& rb);
  void Flush();
  void UpdateBody(Rigidbody& rb);
  void UpdateStandalone(Collider& c);
  void RebuildShape(Rigidbody& rb);
  void RemoveFromWorld(Rigidbody& rb);
  void ApplyContinuous(Rigidbody& rb);
  void ApplyMassProps(Rigidbody& rb);
  void ApplyFactors(Rigidbody& rb);
  void ApplyGravity(Rigidbody& rb);
  void Attach(Collider& c, Rigidbody* rb);
  void Detach(Collider& c);
  void MarkDirty(Rigidbody& rb);
  void MarkDirty(Collider& c);
  void MarkOwnerDirty(Collider& c);
  void ResizeShape(Collider& c, Vector3 dims);
  void EnsureShape(Collider& c);
  void DropPairs(const Collider& c);
  void AddJointsOf(Rigidbody& rb);
  void RemoveJointsOf(Rigidbody& rb);
  void ClampFastBodies();
  void UpdateLeaf(Collider& c, Vector3 dims);
  void RemoveLeaf(Collider& c);
  void WalkRay(Vector3 origin, Vector3 dir, float length, uint32_t layerMask, RayVisitor& visitor);
  void WriteBack();
  void CollectContacts();
  void BuildEvents();
  void DeliverEvents();
  void DeliverSide(const Event& e, bool sideA);

  static Rigidbody* FindBody(const Collider& c);
  static bool IsDynamicSolid(const Collider& c);
  static bool IsValid(const Collider* c, uint32_t generation);
  bool Accepts(const Collider& c, uint32_t mask, QueryTriggerInteraction triggers) const;

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<PairFilter> filter_;
  std::unique_ptr<QueryTrees> queries_;

  Vector3 gravity_{0, -9.81f, 0};
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  // The bodies in Bullet's world, in registration order: the ones every step must look at.
  std::vector<Rigidbody*> liveBodies_;
  std::vector<Rigidbody*> writeOrder_;   // live bodies and parked moves, parents before children
  std::vector<Rigidbody*> parkedMoves_;  // out of the world, with a move to write back
  std::vector<Transform*> notedTransforms_;
  // Every registered collider by its transform, so that a noted transform finds its colliders
  // without asking each of its object's components what it is. Sorted by address, which only
  // finds them: they are polled in registration order.
  struct Watched {
    const Transform* transform;
    Collider* collider;
  };
  static bool ByTransform(const Watched& a, const Watched& b);
  std::vector<Watched> watched_;
  std::vector<Collider*> notedColliders_;
  std::vector<Rigidbody*> notedBodies_;
  std::vector<Collider*> pollColliders_;
  std::vector<Rigidbody*> pollBodies_, mergedBodies_;
  uint64_t nextSerial_ = 0, pollStamp_ = 0;
  bool writeOrderDirty_ = false;
  std::vector<Rigidbody*> dirtyBodies_;
  std::vector<Collider*> dirtyColliders_;
  std::vector<Collider*> reregister_, reregistering_;
  std::vector<Rigidbody*> compoundMoved_;
  std::vector<Collider*> scratchColliders_;
  std::vector<Transform*> scratchTransforms_;
  std::vector<Component*> scratchComponents_;
  std::vector<Joint> joints_;
  // A horde's card units see every one of its 1,200 enemies, and its melee volumes hundreds.
  static constexpr size_t kReservedContacts = 16384;
  static constexpr size_t kReservedColliders = 4096;
  static constexpr size_t kReservedBodies = 4096;
  std::vector<Contact> current_, previous_, next_;
  // The contacts are put in order by their keys and places in this list, not moved about
  // whole: a horde's thousands of touching pairs are cheaper to sort as keys.
  struct ContactOrder {
    uint64_t key;
    uint32_t index;
  };
  std::vector<ContactOrder> contactOrder_, contactOrderScratch_;
  std::vector<Event> events_;
  uint64_t appliedMatrix_ = 0;
  uint64_t lastStamp_ = ~0ull;
  uint32_t nextColliderId_ = 0;
  int triggerPairs_ = 0, contactPairs_ = 0;
  float lastDt_ = 0.02f;
  bool stepping_ = false;
};
