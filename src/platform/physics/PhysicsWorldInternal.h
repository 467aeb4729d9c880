#pragma once
// What the physics world's files share and nothing outside them sees: Bullet's headers and
// objects, the tuning constants, the conversions between our poses and Bullet's frames, and the
// per-layer query trees. Included only by src/platform/physics/*.cpp; it needs Bullet's include
// path, which only the physics library has. Like every header that names a Bullet type, its
// name ends in Internal.h (CI refuses Bullet types in any other header under src/platform).
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/physics/BulletMathInternal.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderInternal.h"
#include "platform/physics/JointConstraintInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/RigidbodyInternal.h"

namespace physics_internal {

// What a Bullet object stands for: a standalone collider or a body (with its compound).
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

// Solid pairs count as touching while their contacts are this close, like a contact offset.
constexpr float kContactOffset = 0.01f;
// A kinematic body that jumps farther than this in one step was placed, not moved: it gets
// no velocity from the jump, so it does not bat away whatever it lands next to.
constexpr float kTeleportDistance = 2.0f;
constexpr float kFriction = 0.6f;
constexpr float kRestitution = 0.0f;
// Bullet's default sleep thresholds (0.8 units/s) would freeze slow sliding soldiers.
constexpr float kLinearSleepThreshold = 0.2f;
constexpr float kAngularSleepThreshold = 0.2f;
constexpr float kMinDimension = 1e-4f;
// Steps a solid contact may go missing before it counts as ended.
constexpr int kContactMemory = 2;
// Rays need a finite end.
constexpr float kFarDistance = 1e5f;
// Query-tree boxes are padded so that small moves need no re-insertion.
constexpr float kLeafPadding = 0.1f;

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return (static_cast<uint64_t>(a) << 32) | b;
}

inline btTransform ShapePose(const Collider& c) {
  return MakeTransform(c.WorldCenter(), c.WorldShapeRotation());
}

// Bullet simulates a body in its own frame: the transform's pose (without scale) followed
// by the body's frame offset.
inline btTransform ComposeFrame(Vector3 p, Quaternion q, Vector3 offsetPosition,
                                Quaternion offsetRotation) {
  return MakeTransform(p + q * offsetPosition, (q * offsetRotation).normalized());
}
inline void DecomposeFrame(const btTransform& frame, Vector3 offsetPosition,
                           Quaternion offsetRotation, Vector3& p, Quaternion& q) {
  q = (FromBullet(frame.getRotation()) * Quaternion::Inverse(offsetRotation)).normalized();
  p = FromBullet(frame.getOrigin()) - q * offsetPosition;
}

// Equal up to float noise from going through the transform and back (far from the origin a
// float position carries about 1e-5 of error).
inline bool SameTransform(const btTransform& a, const btTransform& b) {
  constexpr float kPositionEps = 1e-4f, kRotationEps = 1e-7f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kPositionEps * kPositionEps) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return 1.0f - std::fabs(qa.dot(qb)) < kRotationEps;
}

inline Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

inline uint32_t LayerBit(int layer) {
  return 1u << (static_cast<uint32_t>(layer) & 31u);
}

inline int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

template <class T>
inline void EraseValue(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// The settings a world's collision configuration is built with (PhysicsWorldMemory.cpp):
// asking for them routes Bullet's allocator, should nothing have done so yet.
btDefaultCollisionConstructionInfo ConfigurationInfo();

// The world whose step is dispatching pairs (Bullet's near callback carries no user data).
inline PhysicsWorld* dispatching = nullptr;

}  // namespace physics_internal

// Bullet's world, held in one block made with ours: reaching any part of it costs one load, as
// it did when each part had a pointer of its own. Built in this order, torn down in reverse.
// Like every block of Bullet objects it comes from Bullet's allocator, so the allocation
// counter files it with Bullet's (AllocationCounter::LibraryCount).
struct PhysicsWorld::Impl {
  BT_DECLARE_ALIGNED_ALLOCATOR();
  Impl();
  // Takes room for the biggest battle in the lists Bullet only ever grows
  // (PhysicsWorldMemory.cpp).
  void SizeForBattle();

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btSphereShape emptyShape;  // stands in for a body with no solid collider
  btSphereShape sweepSphere;
  std::vector<btCollisionObject*> moved;  // moved by a sync: their boxes are updated at its end

  // Bullet simulates a body in a frame on its shape (BodyFrame); ShapeWorld is where Bullet
  // has a collider's shape now.
  static btTransform BodyFrame(const Rigidbody& rb);
  static btTransform ShapeWorld(const Collider& c);
  // ShapeWorld's origin alone, the same to the bit, without turning the child's basis.
  static btVector3 ShapeCentre(const Collider& c);
  static Collider* ColliderAt(const btCollisionObject* o, int childIndex);
  // Bullet's near callback: solid pairs go to Bullet, trigger pairs to TestTriggerPair.
  static void DispatchPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  static void TestTriggerPair(PhysicsWorld& world, const btCollisionObject& o0,
                              const btCollisionObject& o1);
  // True when one volume is a sphere that surely holds the other's centre.
  static bool CentreInSphere(const Collider& a, Vector3 ca, const Collider& b, Vector3 cb);
  // True when the spheres round the two volumes surely do not meet.
  static bool SurelyApart(const Collider& a, Vector3 ca, const Collider& b, Vector3 cb);
};

// The filter sits here because the sweeps ask it too (PhysicsWorldSweeps.cpp).
// Bullet's own filter puts static and kinematic objects into one group that never pairs
// with itself; ours pairs on layers alone, and then only what can matter: at least one side
// on a body, never two colliders of one body, and solid pairs only with a dynamic side.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    Side sa, sb;
    if (!Describe(a, sa) || !Describe(b, sb)) return true;
    if (!sa.body && !sb.body) return false;
    if (sa.body && sa.body == sb.body) return false;
    if (!sa.trigger && !sb.trigger && !sa.dynamic && !sb.dynamic) return false;
    return true;
  }

 private:
  struct Side {
    const Rigidbody* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
  };
  static bool Describe(const btCollisionObject* o, Side& s) {
    if (o->getUserIndex() == physics_internal::kColliderTag) {
      const auto* c = static_cast<const Collider*>(o->getUserPointer());
      s.body = c->body_;
      s.trigger = c->appliedTrigger_;
      return true;
    }
    if (o->getUserIndex() == physics_internal::kBodyTag) {
      const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
      s.body = rb;
      s.dynamic = !rb->appliedKinematic_;
      return true;
    }
    return false;
  }
};

// Query trees: one box tree per layer, holding every enabled collider of that layer, so
// a ray or an overlap walks only the layers of its mask (big sensors on a layer of their own
// cost a ray nothing), and meets exact shapes rather than Bullet's iterative ones.
struct PhysicsWorld::QueryTrees {
  btDbvt trees[Physics::kLayerCount];
  btAlignedObjectArray<const btDbvtNode*> stack;
};
