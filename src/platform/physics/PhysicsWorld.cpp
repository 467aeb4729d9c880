#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/AllocationCounter.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"

namespace {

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

uint64_t PairKey(uint32_t a, uint32_t b) {
  return (static_cast<uint64_t>(a) << 32) | b;
}

btTransform ShapePose(const Collider& c) {
  return MakeTransform(c.WorldCenter(), c.WorldShapeRotation());
}

// Bullet simulates a body in its own frame: the transform's pose (without scale) followed
// by the body's frame offset.
btTransform ComposeFrame(Vector3 p, Quaternion q, Vector3 offsetPosition,
                         Quaternion offsetRotation) {
  return MakeTransform(p + q * offsetPosition, (q * offsetRotation).normalized());
}
void DecomposeFrame(const btTransform& frame, Vector3 offsetPosition, Quaternion offsetRotation,
                    Vector3& p, Quaternion& q) {
  q = (FromBullet(frame.getRotation()) * Quaternion::Inverse(offsetRotation)).normalized();
  p = FromBullet(frame.getOrigin()) - q * offsetPosition;
}

// Equal up to float noise from going through the transform and back (far from the origin a
// float position carries about 1e-5 of error).
bool SameTransform(const btTransform& a, const btTransform& b) {
  constexpr float kPositionEps = 1e-4f, kRotationEps = 1e-7f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kPositionEps * kPositionEps) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return 1.0f - std::fabs(qa.dot(qb)) < kRotationEps;
}

Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

uint32_t LayerBit(int layer) {
  return 1u << (static_cast<uint32_t>(layer) & 31u);
}

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

template <class T>
void EraseValue(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// ------------------------------------------------------------------ Bullet callbacks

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
    if (o->getUserIndex() == kColliderTag) {
      const auto* c = static_cast<const Collider*>(o->getUserPointer());
      s.body = c->body_;
      s.trigger = c->appliedTrigger_;
      return true;
    }
    if (o->getUserIndex() == kBodyTag) {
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

class PhysicsWorld::RayVisitor : public btDbvt::ICollide {
 public:
  RayVisitor(const PhysicsWorld& world, const Ray& ray, float length, uint32_t mask,
             QueryTriggerInteraction triggers, std::vector<RaycastHit>* all)
      : world_(world), ray_(ray), length_(length), mask_(mask), triggers_(triggers), all_(all) {}

  void Process(const btDbvtNode* leaf) override {
    const auto* c = static_cast<const Collider*>(leaf->data);
    if (!world_.Accepts(*c, mask_, triggers_)) return;
    RaycastHit h;
    if (!c->Raycast(ray_, all_ || !found ? length_ : best.distance, h)) return;
    if (all_) {
      all_->push_back(h);
    } else if (!found || h.distance < best.distance) {
      best = h;
      found = true;
    }
  }

  RaycastHit best;
  bool found = false;

 private:
  const PhysicsWorld& world_;
  Ray ray_;
  float length_;
  uint32_t mask_;
  QueryTriggerInteraction triggers_;
  std::vector<RaycastHit>* all_;
};

class PhysicsWorld::SphereVisitor : public btDbvt::ICollide {
 public:
  SphereVisitor(const PhysicsWorld& world, Vector3 center, float radius, uint32_t mask,
                QueryTriggerInteraction triggers, std::vector<Collider*>& out)
      : world_(world),
        center_(center),
        radius_(radius),
        mask_(mask),
        triggers_(triggers),
        out_(out) {}

  void Process(const btDbvtNode* leaf) override {
    auto* c = static_cast<Collider*>(leaf->data);
    if (!world_.Accepts(*c, mask_, triggers_)) return;
    if ((c->ClosestPoint(center_) - center_).sqrMagnitude() <= radius_ * radius_) out_.push_back(c);
  }

 private:
  const PhysicsWorld& world_;
  Vector3 center_;
  float radius_;
  uint32_t mask_;
  QueryTriggerInteraction triggers_;
  std::vector<Collider*>& out_;
};

// The inner sphere of a fast body swept along its step: the first solid thing it meets.
class PhysicsWorld::SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const PhysicsWorld& world, btRigidBody& me, const btVector3& from,
                const btVector3& to)
      : ClosestConvexResultCallback(from, to), world_(world), me_(me) {
    m_collisionFilterGroup = me.getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = me.getBroadphaseHandle()->m_collisionFilterMask;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == &me_ || !ClosestConvexResultCallback::needsCollision(proxy))
      return false;
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other->hasContactResponse() && me_.checkCollideWith(other) &&
           world_.filter_->needBroadphaseCollision(proxy, me_.getBroadphaseHandle());
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const btVector3 n =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Sliding along or leaving a surface is no impact.
    if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

 private:
  const PhysicsWorld& world_;
  btRigidBody& me_;
};

// ------------------------------------------------------------------ trigger pairs

namespace {
// The world whose step is dispatching pairs (Bullet's near callback carries no user data).
PhysicsWorld* dispatching = nullptr;
}  // namespace

void PhysicsWorld::DispatchPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if ((o0->hasContactResponse() && o1->hasContactResponse()) || !dispatching) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // A trigger: only whether the volumes meet matters, so no contact manifold is made (which
  // also spares us Bullet's habit of keeping contacts found on a shape that has since shrunk).
  if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
  dispatching->TestTriggerPair(*o0, *o1);
}

btTransform PhysicsWorld::ShapeWorld(const Collider& c) {
  if (c.childIndex_ < 0 || !c.body_)
    // The object is made with the collider but placed only once it stands alone in the world.
    return c.object_ && c.object_->getCollisionShape() ? c.object_->getWorldTransform()
                                                       : ShapePose(c);
  const btRigidBody& b = *c.body_->body_;
  if (c.body_->single_) return b.getWorldTransform();
  return b.getWorldTransform() * c.body_->compound_->getChildTransform(c.childIndex_);
}

void PhysicsWorld::TestTriggerPair(const btCollisionObject& o0, const btCollisionObject& o1) {
  auto collidersOf = [](const btCollisionObject& o, Collider* const*& first, size_t& count,
                        Collider*& one) {
    if (o.getUserIndex() == kColliderTag) {
      one = static_cast<Collider*>(o.getUserPointer());
      first = &one;
      count = 1;
    } else if (o.getUserIndex() == kBodyTag) {
      const auto* rb = static_cast<const Rigidbody*>(o.getUserPointer());
      first = rb->solids_.data();
      count = rb->solids_.size();
    } else {
      count = 0;
    }
  };
  Collider *one0 = nullptr, *one1 = nullptr;
  Collider* const* first0 = nullptr;
  Collider* const* first1 = nullptr;
  size_t n0 = 0, n1 = 0;
  collidersOf(o0, first0, n0, one0);
  collidersOf(o1, first1, n1, one1);
  for (size_t i = 0; i < n0; ++i)
    for (size_t j = 0; j < n1; ++j) {
      Collider* a = first0[i];
      Collider* b = first1[j];
      if (a == b || !a->registered_ || !b->registered_) continue;
      const btTransform pa = ShapeWorld(*a), pb = ShapeWorld(*b);
      const ShapeOverlap::Volume va{a->shape(), a->appliedDims_, FromBullet(pa.getOrigin()),
                                    FromBullet(pa.getRotation())};
      const ShapeOverlap::Volume vb{b->shape(), b->appliedDims_, FromBullet(pb.getOrigin()),
                                    FromBullet(pb.getRotation())};
      if (!ShapeOverlap::Test(va, vb)) continue;
      if (a->id_ > b->id_) std::swap(a, b);
      Contact ct;
      ct.a = a;
      ct.b = b;
      ct.key = PairKey(a->id_, b->id_);
      ct.distance = 0;
      ct.point = (va.position + vb.position) * 0.5f;
      ct.normal = Vector3{};
      ct.trigger = true;
      ct.missing = 0;
      current_.push_back(ct);
    }
}

// ------------------------------------------------------------------ world

namespace {
void* CountedBulletAlloc(size_t size) {
  AllocationCounter::NoteLibrary();
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
// Bullet's allocations are counted with the frame's (a ragdoll switching on grows its arrays).
// Set before the first world exists, so every block Bullet frees came from the same functions.
bool CountBulletAllocations() {
  btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
  return true;
}
}  // namespace

PhysicsWorld::PhysicsWorld()
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), configuration_.get())),
      filter_(std::make_unique<PairFilter>()),
      emptyShape_(std::make_unique<btSphereShape>(0.05f)),
      sweepSphere_(std::make_unique<btSphereShape>(1.0f)),
      queries_(std::make_unique<QueryTrees>()) {
  static const bool counting = CountBulletAllocations();
  (void)counting;
  // Look at every pair each step when cleaning up, or exits come steps late.
  broadphase_->m_cupdates = 100;
  dispatcher_->setNearCallback(&PhysicsWorld::DispatchPair);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  // We update the boxes of what we move ourselves; Bullet need only do the active ones.
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(ToBullet(gravity_));
  // The contact lists of a big battle, taken with the world so that a step that sees more
  // touching pairs than any before it does not grow them in the middle of a fight.
  for (auto* list : {&current_, &previous_, &next_}) list->reserve(kReservedContacts);
  events_.reserve(kReservedContacts);
}

PhysicsWorld::~PhysicsWorld() {
  // The scene destroys its objects before its systems, so everything has left by now; should
  // anything remain, take it out of Bullet and make it forget us.
  for (Joint& j : joints_)
    if (j.inWorld) world_->removeConstraint(j.constraint);
  joints_.clear();
  while (!colliders_.empty()) {
    Collider* c = colliders_.back();
    UnregisterCollider(*c);
    c->world_ = nullptr;
  }
  while (!bodies_.empty()) {
    Rigidbody* rb = bodies_.back();
    UnregisterBody(*rb);
    rb->world_ = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
  if (auto* w = scene.GetSystem<PhysicsWorld>()) return *w;
  return scene.AddSystem<PhysicsWorld>();
}

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  world_->setGravity(ToBullet(g));
  for (Rigidbody* rb : bodies_) ApplyGravity(*rb);
}

int PhysicsWorld::broadphasePairCount() const {
  return broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
}

// ------------------------------------------------------------------ registration

Rigidbody* PhysicsWorld::FindBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
  return nullptr;
}

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyTag) {
    auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(rb->solids_.size()))
      return rb->solids_[childIndex];
    if (rb->solids_.size() == 1) return rb->solids_[0];
  }
  return nullptr;
}

bool PhysicsWorld::IsDynamicSolid(const Collider& c) {
  return c.body_ && !c.body_->appliedKinematic_ && !c.appliedTrigger_;
}

bool PhysicsWorld::IsValid(const Collider* c, uint32_t generation) {
  return c && c->registered_ && c->generation_ == generation;
}

bool PhysicsWorld::Accepts(const Collider& c, uint32_t mask,
                           QueryTriggerInteraction triggers) const {
  if (!c.registered_ || c.world_ != this) return false;
  if ((LayerBit(c.gameObject().layer()) & mask) == 0) return false;
  if (triggers == QueryTriggerInteraction::Ignore && c.appliedTrigger_) return false;
  return true;
}

void PhysicsWorld::EnsureShape(Collider& c) {
  if (c.bulletShape_) return;
  switch (c.shape()) {
    case Collider::Shape::Box:
      c.bulletShape_ = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
      break;
    case Collider::Shape::Sphere:
      c.bulletShape_ = std::make_unique<btSphereShape>(1.0f);
      break;
    case Collider::Shape::Capsule:
      // Radius 1, straight part 2: local scaling then sets radius and half length directly.
      c.bulletShape_ = std::make_unique<btCapsuleShape>(1.0f, 2.0f);
      break;
  }
  c.bulletShape_->setUserPointer(&c);
  c.appliedDims_ = {-1, -1, -1};
  // The object it has when standalone (trigger or static), made up front with the shape.
  if (!c.object_) {
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setUserPointer(&c);
    c.object_->setUserIndex(kColliderTag);
    c.object_->setFriction(kFriction);
    c.object_->setRestitution(kRestitution);
  }
}

void PhysicsWorld::ResizeShape(Collider& c, Vector3 dims) {
  c.appliedDims_ = dims;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      auto& box = static_cast<btBoxShape&>(*c.bulletShape_);
      const btVector3 half(std::max(dims.x, kMinDimension), std::max(dims.y, kMinDimension),
                           std::max(dims.z, kMinDimension));
      box.setLocalScaling(half);
      // The margin lives inside the box; keep it smaller than thin boxes.
      box.setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
      break;
    }
    case Collider::Shape::Sphere:
      static_cast<btSphereShape&>(*c.bulletShape_)
          .setUnscaledRadius(std::max(dims.x, kMinDimension));
      break;
    case Collider::Shape::Capsule: {
      const float r = std::max(dims.x, kMinDimension), h = std::max(dims.y, kMinDimension);
      c.bulletShape_->setLocalScaling(btVector3(r, h, r));
      break;
    }
  }
}

void PhysicsWorld::RegisterCollider(Collider& c) {
  if (c.registered_) return;
  c.world_ = this;
  if (c.id_ == 0) c.id_ = ++nextColliderId_;
  ++c.generation_;
  c.registered_ = true;
  colliders_.push_back(&c);
  EnsureShape(c);
  ResizeShape(c, c.WorldDimensions(Abs(c.transform().lossyScale())));
  c.appliedTrigger_ = c.isTrigger;
  c.appliedLayer_ = c.gameObject().layer();
  c.appliedParent_ = c.transform().parent();
  c.appliedVersion_ = c.transform().version();
  c.appliedCenter_ = c.center;
  Attach(c, FindBody(c));
  UpdateLeaf(c, c.appliedDims_);
}

void PhysicsWorld::UnregisterCollider(Collider& c) {
  if (!c.registered_) return;
  DropPairs(c);
  ++c.generation_;
  Detach(c);
  RemoveLeaf(c);
  EraseValue(colliders_, &c);
  EraseValue(reregister_, &c);
  c.registered_ = false;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* rb) {
  c.body_ = rb;
  if (rb && !c.appliedTrigger_) {
    c.childIndex_ = static_cast<int>(rb->solids_.size());
    rb->solids_.push_back(&c);
    MarkDirty(*rb);
  } else {
    c.childIndex_ = -1;
    if (rb) rb->triggers_.push_back(&c);
    MarkDirty(c);
  }
}

void PhysicsWorld::Detach(Collider& c) {
  Rigidbody* rb = c.body_;
  if (rb && c.childIndex_ >= 0) {
    EraseValue(rb->solids_, &c);
    for (size_t i = 0; i < rb->solids_.size(); ++i)
      rb->solids_[i]->childIndex_ = static_cast<int>(i);
    // Neither the world nor the compound may keep this shape; the body is rebuilt from the
    // rest at the next flush.
    RemoveFromWorld(*rb);
    btCompoundShape& compound = *rb->compound_;
    while (compound.getNumChildShapes() > 0)
      compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    rb->body_->setCollisionShape(emptyShape_.get());
    rb->single_ = false;
    MarkDirty(*rb);
  } else {
    if (c.object_ && c.object_->getBroadphaseHandle())
      world_->removeCollisionObject(c.object_.get());
    if (rb) EraseValue(rb->triggers_, &c);
    if (c.dirty_) {
      EraseValue(dirtyColliders_, &c);
      c.dirty_ = false;
    }
  }
  c.body_ = nullptr;
  c.childIndex_ = -1;
}

void PhysicsWorld::RegisterBody(Rigidbody& rb) {
  if (rb.registered_) return;
  rb.world_ = this;
  rb.registered_ = true;
  bodies_.push_back(&rb);
  btRigidBody& b = *rb.body_;
  b.setUserPointer(&rb);
  b.setUserIndex(kBodyTag);
  b.setFriction(kFriction);
  b.setRestitution(kRestitution);
  b.setSleepingThresholds(kLinearSleepThreshold, kAngularSleepThreshold);
  writeOrderDirty_ = true;
  rb.appliedParent_ = rb.transform().parent();
  rb.depth_ = Depth(rb.transform());
  rb.syncedVersion_ = 0;
  MarkDirty(rb);
  // Colliders below that belonged to a body farther up (or to none) now belong here.
  scratchTransforms_.clear();
  scratchTransforms_.push_back(&rb.transform());
  while (!scratchTransforms_.empty()) {
    Transform* t = scratchTransforms_.back();
    scratchTransforms_.pop_back();
    if (!t->gameObject().activeInHierarchy()) continue;
    for (const auto& comp : t->gameObject().components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->registered_) {
        Rigidbody* owner = FindBody(*c);
        if (owner != c->body_) {
          Detach(*c);
          Attach(*c, owner);
        }
      }
    for (Transform* child : t->children()) scratchTransforms_.push_back(child);
  }
}

void PhysicsWorld::UnregisterBody(Rigidbody& rb) {
  if (!rb.registered_) return;
  rb.registered_ = false;
  RemoveFromWorld(rb);
  if (rb.dirty_) {
    EraseValue(dirtyBodies_, &rb);
    rb.dirty_ = false;
  }
  EraseValue(bodies_, &rb);
  EraseValue(writeOrder_, &rb);
  // Its colliders go to the next body up, or become static.
  scratchColliders_.assign(rb.solids_.begin(), rb.solids_.end());
  scratchColliders_.insert(scratchColliders_.end(), rb.triggers_.begin(), rb.triggers_.end());
  for (Collider* c : scratchColliders_) {
    Detach(*c);
    Attach(*c, FindBody(*c));
  }
  scratchColliders_.clear();
}

void PhysicsWorld::ForgetBody(Rigidbody& rb) {
  UnregisterBody(rb);
  EraseValue(dirtyBodies_, &rb);
  std::erase_if(joints_, [&](const Joint& j) { return j.a == &rb || j.b == &rb; });
}

void PhysicsWorld::MarkDirty(Rigidbody& rb) {
  // An unregistered body is out of the world and stays out: nothing to rebuild.
  if (rb.dirty_ || !rb.registered_) return;
  rb.dirty_ = true;
  dirtyBodies_.push_back(&rb);
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  UnregisterCollider(c);
  EraseValue(dirtyColliders_, &c);
  EraseValue(reregister_, &c);
}

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c.dirty_ || !c.registered_) return;
  c.dirty_ = true;
  dirtyColliders_.push_back(&c);
}

void PhysicsWorld::MarkOwnerDirty(Collider& c) {
  if (c.body_ && c.childIndex_ >= 0)
    MarkDirty(*c.body_);
  else
    MarkDirty(c);
}

void PhysicsWorld::DropPairs(const Collider& c) {
  std::erase_if(previous_, [&](const Contact& p) { return p.a == &c || p.b == &c; });
}

// ------------------------------------------------------------------ joints

void PhysicsWorld::AddJoint(btTypedConstraint& joint, Rigidbody& a, Rigidbody& b) {
  for (const Joint& j : joints_)
    if (j.constraint == &joint) return;
  joints_.push_back({&joint, &a, &b, false});
  if (a.inWorld_ && b.inWorld_ && !a.dirty_ && !b.dirty_) {
    world_->addConstraint(&joint, true);
    joints_.back().inWorld = true;
  }
}

void PhysicsWorld::RemoveJoint(btTypedConstraint& joint) {
  for (auto it = joints_.begin(); it != joints_.end(); ++it)
    if (it->constraint == &joint) {
      if (it->inWorld) world_->removeConstraint(&joint);
      joints_.erase(it);
      return;
    }
}

void PhysicsWorld::AddJointsOf(Rigidbody& rb) {
  for (Joint& j : joints_)
    if (!j.inWorld && (j.a == &rb || j.b == &rb) && j.a->inWorld_ && j.b->inWorld_) {
      world_->addConstraint(j.constraint, true);
      j.inWorld = true;
    }
}

void PhysicsWorld::RemoveJointsOf(Rigidbody& rb) {
  for (Joint& j : joints_)
    if (j.inWorld && (j.a == &rb || j.b == &rb)) {
      world_->removeConstraint(j.constraint);
      j.inWorld = false;
    }
}

void PhysicsWorld::IgnoreCollision(Rigidbody& a, Rigidbody& b) {
  a.body_->setIgnoreCollisionCheck(b.body_.get(), true);
  b.body_->setIgnoreCollisionCheck(a.body_.get(), true);
}

// ------------------------------------------------------------------ body settings

void PhysicsWorld::PrepareBody(Rigidbody& rb) {
  if (!rb.registered_) return;
  ApplySettings(rb);
  if (rb.dirty_) {
    EraseValue(dirtyBodies_, &rb);
    UpdateBody(rb);
  }
}

void PhysicsWorld::ApplyMassProps(Rigidbody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.appliedKinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
  } else {
    const float m = std::max(rb.appliedMass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!rb.solids_.empty())
      b.getCollisionShape()->calculateLocalInertia(m, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * m);  // a ball of radius 0.5
    b.setMassProps(m, inertia);
  }
  b.updateInertiaTensor();
}

void PhysicsWorld::ApplyFactors(Rigidbody& rb) {
  const RigidbodyConstraints k = rb.appliedConstraints_;
  auto free = [&](RigidbodyConstraints f) { return HasConstraint(k, f) ? 0.0f : 1.0f; };
  rb.body_->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                      free(RigidbodyConstraints::FreezePositionY),
                                      free(RigidbodyConstraints::FreezePositionZ)));
  rb.body_->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                       free(RigidbodyConstraints::FreezeRotationY),
                                       free(RigidbodyConstraints::FreezeRotationZ)));
  if (HasConstraint(k, RigidbodyConstraints::FreezeRotation)) {
    // Keep the spin on a frozen axis exactly zero, whatever was set before.
    const btVector3 w = rb.body_->getAngularVelocity() * rb.body_->getAngularFactor();
    rb.body_->setAngularVelocity(w);
  }
}

void PhysicsWorld::ApplyGravity(Rigidbody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.appliedGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBullet(gravity_));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::ApplyContinuous(Rigidbody& rb) {
  // Bullet's own sweep only serves convex bodies and ours are compounds: we sweep ourselves
  // after the step (ClampFastBodies), so Bullet's stays off.
  rb.body_->setCcdMotionThreshold(0);
  rb.body_->setCcdSweptSphereRadius(0);
  rb.ccdThreshold_ = rb.ccdRadius_ = 0;
  if (rb.appliedKinematic_ || rb.solids_.empty() ||
      rb.appliedDetection_ != CollisionDetectionMode::Continuous)
    return;
  btVector3 lo, hi;
  btTransform identity;
  identity.setIdentity();
  rb.body_->getCollisionShape()->getAabb(identity, lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  const float smallest = std::max(half[half.minAxis()], 0.01f);
  // Sweep when the body moves more than a fifth of its smallest size in one step (about 6
  // units/s for a soldier), with a sphere a little inside it so resting contacts never stop it.
  rb.ccdThreshold_ = smallest * 0.2f;
  rb.ccdRadius_ = smallest * 0.9f;
}

void PhysicsWorld::ApplySettings(Rigidbody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.isKinematic != rb.appliedKinematic_) {
    rb.appliedKinematic_ = rb.isKinematic;
    // Either way the body starts at rest: a kinematic body has no velocity of its own.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    MarkDirty(rb);
  }
  if (rb.mass != rb.appliedMass_) {
    rb.appliedMass_ = rb.mass;
    if (!rb.dirty_ && rb.inWorld_) ApplyMassProps(rb);
  }
  if (rb.useGravity != rb.appliedGravity_) {
    rb.appliedGravity_ = rb.useGravity;
    ApplyGravity(rb);
  }
  if (rb.constraints != rb.appliedConstraints_) {
    rb.appliedConstraints_ = rb.constraints;
    ApplyFactors(rb);
  }
  if (rb.collisionDetectionMode != rb.appliedDetection_) {
    rb.appliedDetection_ = rb.collisionDetectionMode;
    ApplyContinuous(rb);
  }
}

// ------------------------------------------------------------------ flush

btTransform PhysicsWorld::BodyFrame(const Rigidbody& rb) {
  const Transform& t = rb.transform();
  return ComposeFrame(t.position(), t.rotation(), rb.framePosition_, rb.frameRotation_);
}

void PhysicsWorld::RebuildShape(Rigidbody& rb) {
  btCompoundShape& compound = *rb.compound_;
  while (compound.getNumChildShapes() > 0)
    compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  const Transform& t = rb.transform();
  const btTransform toLocal = MakeTransform(t.position(), t.rotation()).inverse();
  const uint64_t bodyVersion = t.version();
  for (Collider* c : rb.solids_) {
    c->appliedVersion_ = c->transform().version();
    c->appliedBodyVersion_ = bodyVersion;
    c->appliedCenter_ = c->center;
  }
  rb.frameRotation_ = Quaternion::identity();
  if (rb.solids_.empty()) {
    rb.framePosition_ = rb.customCenterOfMass_ ? rb.centerOfMass_ : Vector3{};
    rb.centerOfMass_ = rb.framePosition_;
    rb.body_->setCollisionShape(emptyShape_.get());
    return;
  }
  if (rb.solids_.size() == 1) {
    // One collider: simulate its own shape, in a frame that sits on it. Exact inertia, and
    // no compound (whose children Bullet tests box against box exactly, so a body resting
    // precisely on the ground would now and then lose its contact for a step).
    Collider& c = *rb.solids_[0];
    c.childIndex_ = 0;
    const btTransform local = toLocal * ShapePose(c);
    const Vector3 p = FromBullet(local.getOrigin());
    const Quaternion q = FromBullet(local.getRotation());
    const bool centred =
        !rb.customCenterOfMass_ || ((p - rb.centerOfMass_).sqrMagnitude() < 1e-10f &&
                                    Quaternion::Angle(q, Quaternion::identity()) == 0);
    if (centred) {
      rb.framePosition_ = rb.centerOfMass_ = p;
      rb.frameRotation_ = q;
      rb.single_ = true;
      rb.body_->setCollisionShape(c.bulletShape_.get());
      return;
    }
  }
  // Several colliders (or one off the set centre of mass): a compound around the middle of
  // the box around them.
  rb.single_ = false;
  if (!rb.customCenterOfMass_) {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (Collider* c : rb.solids_) {
      btVector3 a, b;
      c->bulletShape_->getAabb(toLocal * ShapePose(*c), a, b);
      lo.setMin(a);
      hi.setMax(b);
    }
    rb.centerOfMass_ = FromBullet((lo + hi) * 0.5f);
  }
  rb.framePosition_ = rb.centerOfMass_;
  const btTransform toBody = BodyFrame(rb).inverse();
  for (size_t i = 0; i < rb.solids_.size(); ++i) {
    Collider* c = rb.solids_[i];
    c->childIndex_ = static_cast<int>(i);
    compound.addChildShape(toBody * ShapePose(*c), c->bulletShape_.get());
  }
  compound.recalculateLocalAabb();
  rb.body_->setCollisionShape(rb.compound_.get());
}

void PhysicsWorld::RemoveFromWorld(Rigidbody& rb) {
  if (!rb.inWorld_) return;
  RemoveJointsOf(rb);
  world_->removeRigidBody(rb.body_.get());
  rb.inWorld_ = false;
}

void PhysicsWorld::UpdateBody(Rigidbody& rb) {
  rb.dirty_ = false;
  btRigidBody& b = *rb.body_;
  RemoveFromWorld(rb);
  rb.single_ = false;
  if (!rb.registered_) return;
  // Bodies out of the world are not polled for their parent: catch up here.
  if (rb.transform().parent() != rb.appliedParent_) {
    rb.appliedParent_ = rb.transform().parent();
    rb.depth_ = Depth(rb.transform());
    writeOrderDirty_ = true;
  }
  const bool hasSolids = !rb.solids_.empty();
  RebuildShape(rb);
  rb.group_ = 0;
  rb.mask_ = 0;
  for (Collider* c : rb.solids_) {
    c->appliedLayer_ = c->gameObject().layer();
    rb.group_ |= LayerBit(c->appliedLayer_);
    rb.mask_ |= Physics::CollisionMask(c->appliedLayer_);
  }
  ApplyMassProps(rb);
  if (rb.appliedKinematic_) {
    b.setCollisionFlags((b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT));
  } else {
    b.setCollisionFlags(b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                  btCollisionObject::CF_STATIC_OBJECT));
  }
  ApplyFactors(rb);
  ApplyContinuous(rb);
  const btTransform frame = BodyFrame(rb);
  b.setWorldTransform(frame);
  b.setInterpolationWorldTransform(frame);
  rb.SetMotionPose(FromBullet(frame.getOrigin()), FromBullet(frame.getRotation()));
  rb.syncedVersion_ = rb.transform().version();
  // A kinematic body without solid colliders touches nothing: keep it out of the world.
  if (!rb.appliedKinematic_ || hasSolids) {
    world_->addRigidBody(&b, static_cast<int>(rb.group_), static_cast<int>(rb.mask_));
    rb.inWorld_ = true;
    ApplyGravity(rb);
    if (rb.appliedKinematic_)
      b.forceActivationState(DISABLE_DEACTIVATION);
    else {
      b.forceActivationState(ACTIVE_TAG);
      b.activate(true);
    }
    AddJointsOf(rb);
  }
}

void PhysicsWorld::UpdateStandalone(Collider& c) {
  c.dirty_ = false;
  if (c.object_ && c.object_->getBroadphaseHandle()) world_->removeCollisionObject(c.object_.get());
  if (!c.registered_ || c.childIndex_ >= 0) return;
  c.object_->setCollisionShape(c.bulletShape_.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.appliedTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object_->setCollisionFlags(flags);
  c.object_->setWorldTransform(ShapePose(c));
  c.appliedVersion_ = c.transform().version();
  c.appliedCenter_ = c.center;
  c.appliedLayer_ = c.gameObject().layer();
  world_->addCollisionObject(c.object_.get(), static_cast<int>(LayerBit(c.appliedLayer_)),
                             static_cast<int>(Physics::CollisionMask(c.appliedLayer_)));
  // Triggers stay awake so they keep seeing bodies that fell asleep inside them; solid
  // statics sleep so that resting bodies cost nothing against them.
  c.object_->forceActivationState(c.appliedTrigger_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Flush() {
  // Bodies first: a body's rebuild may move colliders between compound and standalone.
  while (!dirtyBodies_.empty()) {
    Rigidbody* rb = dirtyBodies_.back();
    dirtyBodies_.pop_back();
    if (rb->dirty_) UpdateBody(*rb);
  }
  while (!dirtyColliders_.empty()) {
    Collider* c = dirtyColliders_.back();
    dirtyColliders_.pop_back();
    if (c->dirty_) UpdateStandalone(*c);
  }
}

// ------------------------------------------------------------------ sync

void PhysicsWorld::SyncTransforms() {
  if (stepping_) return;
  if (dirtyBodies_.empty() && dirtyColliders_.empty() && Transform::changeStamp() == lastStamp_ &&
      appliedMatrix_ == Physics::layerMatrixVersion())
    return;
  Sync(false, lastDt_);
}

void PhysicsWorld::SyncForQueries() {
  if (stepping_) return;
  if (dirtyBodies_.empty() && dirtyColliders_.empty() &&
      Transform::changeStamp() == queryStamp_ && appliedMatrix_ == Physics::layerMatrixVersion())
    return;
  Sync(false, lastDt_, false);
}

void PhysicsWorld::PollCollider(Collider& c) {
  Transform& t = c.transform();
  if (c.isTrigger != c.appliedTrigger_) {
    reregister_.push_back(&c);
    return;
  }
  if (t.parent() != c.appliedParent_) {
    c.appliedParent_ = t.parent();
    Rigidbody* owner = FindBody(c);
    if (owner != c.body_) {
      Detach(c);
      Attach(c, owner);
    }
  }
  if (c.gameObject().layer() != c.appliedLayer_) {
    c.appliedLayer_ = c.gameObject().layer();
    MarkOwnerDirty(c);
  }
  const Vector3 dims = c.WorldDimensions(Abs(t.lossyScale()));
  if (t.version() != c.leafVersion_ || dims != c.leafDims_ || c.center != c.leafCenter_ ||
      (c.gameObject().layer() & 31) != c.leafLayer_)
    UpdateLeaf(c, dims);
  const bool resized = dims != c.appliedDims_;
  if (resized) ResizeShape(c, dims);
  Rigidbody* rb = c.body_;
  if (rb && c.childIndex_ >= 0) {
    if (rb->dirty_) return;  // rebuilt from scratch at the flush anyway
    if (resized && !rb->single_) {
      // Size feeds a compound's centre of mass and inertia: rebuild the body.
      MarkDirty(*rb);
      return;
    }
    if (resized) {
      // One shape grew or shrank in place: its centre stays, its inertia and box change.
      ApplyMassProps(*rb);
      ApplyContinuous(*rb);
      if (rb->inWorld_) moved_.push_back(rb->body_.get());
    }
    const uint64_t bodyVersion = rb->transform().version();
    if (t.version() == c.appliedVersion_ && bodyVersion == c.appliedBodyVersion_ &&
        c.center == c.appliedCenter_)
      return;
    const bool centerMoved = c.center != c.appliedCenter_;
    c.appliedVersion_ = t.version();
    c.appliedBodyVersion_ = bodyVersion;
    c.appliedCenter_ = c.center;
    // On the body's own object only the centre (or the scale, above) can move the shape.
    if (&t == &rb->transform() && !centerMoved) return;
    const btTransform local = BodyFrame(*rb).inverse() * ShapePose(c);
    if (rb->single_) {
      // The shape moved on the body (an animated child): the body's frame must follow it.
      if (!SameTransform(local, btTransform::getIdentity())) MarkDirty(*rb);
      return;
    }
    btCompoundShape& compound = *rb->compound_;
    if (c.childIndex_ < compound.getNumChildShapes() &&
        !SameTransform(local, compound.getChildTransform(c.childIndex_))) {
      compound.updateChildTransform(c.childIndex_, local, false);
      if (std::find(compoundMoved_.begin(), compoundMoved_.end(), rb) == compoundMoved_.end())
        compoundMoved_.push_back(rb);
    }
    return;
  }
  if (c.dirty_ || !c.object_ || !c.object_->getCollisionShape()) return;  // placed when added
  if (!resized && t.version() == c.appliedVersion_ && c.center == c.appliedCenter_) return;
  c.appliedVersion_ = t.version();
  c.appliedCenter_ = c.center;
  c.object_->setWorldTransform(ShapePose(c));
  moved_.push_back(c.object_.get());
}

void PhysicsWorld::PollBody(Rigidbody& rb, bool beforeStep, float dt) {
  ApplySettings(rb);
  // Out of the world (a ragdoll part waiting for its ragdoll, a kinematic body with nothing
  // solid) nothing about its pose matters: it is posed from its transform when it goes in.
  if (!rb.inWorld_ && !rb.dirty_) return;
  btRigidBody& b = *rb.body_;
  if (rb.transform().parent() != rb.appliedParent_) {
    rb.appliedParent_ = rb.transform().parent();
    rb.depth_ = Depth(rb.transform());
    writeOrderDirty_ = true;
  }
  if (beforeStep && (rb.drag != rb.appliedDrag_ || rb.angularDrag != rb.appliedAngularDrag_ ||
                     dt != rb.appliedDt_)) {
    rb.appliedDrag_ = rb.drag;
    rb.appliedAngularDrag_ = rb.angularDrag;
    rb.appliedDt_ = dt;
    // Bullet damps as v *= (1 - d)^dt; we want v /= 1 + drag × dt per step.
    auto damping = [dt](float d) {
      if (d <= 0) return 0.0f;
      return 1.0f - std::pow(1.0f / (1.0f + d * dt), 1.0f / dt);
    };
    b.setDamping(damping(rb.drag), damping(rb.angularDrag));
  }
  if (rb.dirty_) return;  // posed from its transform when it is rebuilt
  const Transform& t = rb.transform();
  if (rb.appliedKinematic_) {
    const bool moving = rb.hasMovePosition_ || rb.hasMoveRotation_;
    if (!moving && t.version() == rb.syncedVersion_) return;
    rb.syncedVersion_ = t.version();
    const Vector3 p = rb.hasMovePosition_ ? rb.movePosition_ : t.position();
    const Quaternion q = rb.hasMoveRotation_ ? rb.moveRotation_ : t.rotation();
    const btTransform frame = ComposeFrame(p, q, rb.framePosition_, rb.frameRotation_);
    rb.SetMotionPose(FromBullet(frame.getOrigin()), FromBullet(frame.getRotation()));
    if (!rb.inWorld_) return;
    if ((frame.getOrigin() - b.getInterpolationWorldTransform().getOrigin()).length() >
        kTeleportDistance)
      b.setInterpolationWorldTransform(frame);
    if (!beforeStep) {
      b.setWorldTransform(frame);
      moved_.push_back(&b);
    }
    return;
  }
  if (!rb.inWorld_) return;
  if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
    const Vector3 p = rb.hasMovePosition_ ? rb.movePosition_ : t.position();
    const Quaternion q = rb.hasMoveRotation_ ? rb.moveRotation_ : t.rotation();
    const btTransform frame = ComposeFrame(p, q, rb.framePosition_, rb.frameRotation_);
    b.setWorldTransform(frame);
    b.setInterpolationWorldTransform(frame);
    b.activate();
    moved_.push_back(&b);
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    return;
  }
  if (t.version() == rb.syncedVersion_) return;
  // Someone moved the transform of a simulated body: place the body there.
  rb.syncedVersion_ = t.version();
  const btTransform frame = BodyFrame(rb);
  if (SameTransform(frame, b.getWorldTransform())) return;
  b.setWorldTransform(frame);
  b.setInterpolationWorldTransform(frame);
  b.activate();
  moved_.push_back(&b);
}

void PhysicsWorld::Sync(bool beforeStep, float dt, bool bodies) {
  if (appliedMatrix_ != Physics::layerMatrixVersion()) {
    appliedMatrix_ = Physics::layerMatrixVersion();
    for (Collider* c : colliders_) MarkOwnerDirty(*c);
  }
  moved_.clear();
  compoundMoved_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) PollCollider(*colliders_[i]);
  // A collider that turned trigger or solid starts over: its pairs go without an exit.
  // (Unregistering takes a collider off the list; walk a copy.)
  reregistering_.swap(reregister_);
  for (Collider* c : reregistering_) {
    UnregisterCollider(*c);
    RegisterCollider(*c);
  }
  reregistering_.clear();
  // Queries read only the colliders' boxes and shapes; the bodies' Bullet poses matter to
  // the step, whose own sync brings them up to date.
  if (bodies)
    for (size_t i = 0; i < bodies_.size(); ++i) PollBody(*bodies_[i], beforeStep, dt);
  for (Rigidbody* rb : compoundMoved_) {
    if (rb->dirty_) continue;
    rb->compound_->recalculateLocalAabb();
    if (rb->inWorld_) moved_.push_back(rb->body_.get());
  }
  Flush();
  for (btCollisionObject* o : moved_)
    if (o->getBroadphaseHandle()) world_->updateSingleAabb(o);
  moved_.clear();
  compoundMoved_.clear();
  if (bodies) lastStamp_ = Transform::changeStamp();
  queryStamp_ = Transform::changeStamp();
}

// ------------------------------------------------------------------ step

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  // The stats count the step as physics; the trigger and collision handlers it calls at the
  // end are game logic.
  const double start = FrameStats::Now();
  lastDt_ = dt;
  Sync(true, dt);
  current_.clear();  // trigger pairs are added while Bullet dispatches, solid ones after
  for (Rigidbody* rb : bodies_) {
    if (!rb->inWorld_) continue;  // no contacts, no sweep: nothing reads these
    const bool simulated = !rb->appliedKinematic_;
    rb->preStepVelocity_ = simulated ? FromBullet(rb->body_->getLinearVelocity()) : Vector3{};
    rb->preStepOrigin_ = FromBullet(rb->body_->getWorldTransform().getOrigin());
  }
  stepping_ = true;
  dispatching = this;
  world_->stepSimulation(dt, 0, dt);
  dispatching = nullptr;
  ClampFastBodies();
  WriteBack();
  CollectContacts();
  BuildEvents();
  stepping_ = false;
  FrameStats::AddPhysics(FrameStats::Now() - start);
  DeliverEvents();
}

void PhysicsWorld::ClampFastBodies() {
  for (Rigidbody* rb : bodies_) {
    if (!rb->inWorld_ || rb->appliedKinematic_ || rb->ccdThreshold_ <= 0) continue;
    btRigidBody& b = *rb->body_;
    if (!b.isActive()) continue;
    const btVector3 from = ToBullet(rb->preStepOrigin_);
    btTransform to = b.getWorldTransform();
    if ((to.getOrigin() - from).length2() <= rb->ccdThreshold_ * rb->ccdThreshold_) continue;
    sweepSphere_->setUnscaledRadius(rb->ccdRadius_);
    btTransform start = to;
    start.setOrigin(from);
    SweepCallback cb(*this, b, from, to.getOrigin());
    world_->convexSweepTest(sweepSphere_.get(), start, to, cb);
    if (!cb.hasHit()) continue;
    // Stop where the inner sphere meets the surface; the next step's contact takes the
    // speed out of the approach as usual.
    to.setOrigin(from.lerp(to.getOrigin(), cb.m_closestHitFraction));
    b.setWorldTransform(to);
    b.setInterpolationWorldTransform(to);
    world_->updateSingleAabb(&b);
  }
}

void PhysicsWorld::WriteBack() {
  if (writeOrderDirty_) {
    writeOrderDirty_ = false;
    // Parents before children, in registration order within a depth: one pass per depth
    // (rigs are a few levels deep) rather than std::stable_sort, which takes a heap buffer.
    int deepest = 0;
    for (const Rigidbody* rb : bodies_) deepest = std::max(deepest, rb->depth_);
    writeOrder_.clear();
    for (int d = 0; d <= deepest; ++d)
      for (Rigidbody* rb : bodies_)
        if (rb->depth_ == d) writeOrder_.push_back(rb);
  }
  for (Rigidbody* rb : writeOrder_) {
    Transform& t = rb->transform();
    if (rb->appliedKinematic_) {
      if (rb->hasMovePosition_) t.SetPosition(rb->movePosition_);
      if (rb->hasMoveRotation_) t.SetRotation(rb->moveRotation_);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      continue;
    }
    if (!rb->inWorld_ || !rb->body_->isActive()) continue;
    Vector3 p;
    Quaternion q;
    DecomposeFrame(rb->body_->getWorldTransform(), rb->framePosition_, rb->frameRotation_, p, q);
    t.SetPositionAndRotation(p, q);
  }
  // Only after every write: a parent's write moves its children.
  // (A body out of the world takes its transform's version when it goes in.)
  for (Rigidbody* rb : writeOrder_)
    if (rb->inWorld_) rb->syncedVersion_ = rb->transform().version();
}

void PhysicsWorld::CollectContacts() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0 || !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
      continue;
    int deepest = 0;
    for (int k = 1; k < points; ++k)
      if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance())
        deepest = k;
    const btManifoldPoint& p = m->getContactPoint(deepest);
    Collider* c0 = ColliderAt(m->getBody0(), p.m_index0);
    Collider* c1 = ColliderAt(m->getBody1(), p.m_index1);
    if (!c0 || !c1 || c0 == c1 || !c0->registered_ || !c1->registered_) continue;
    const float d = p.getDistance();
    if (d > kContactOffset || (!IsDynamicSolid(*c0) && !IsDynamicSolid(*c1))) continue;
    // Bullet's normal points from body 1 towards body 0.
    const Vector3 n01 = FromBullet(p.m_normalWorldOnB);
    const Vector3 point = FromBullet((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    const bool zeroFirst = c0->id_ < c1->id_;
    Contact ct;
    ct.a = zeroFirst ? c0 : c1;
    ct.b = zeroFirst ? c1 : c0;
    ct.key = PairKey(ct.a->id_, ct.b->id_);
    ct.distance = d;
    ct.point = point;
    ct.normal = zeroFirst ? n01 : -n01;
    ct.trigger = false;
    ct.missing = 0;
    current_.push_back(ct);
  }
  std::sort(current_.begin(), current_.end(), [](const Contact& x, const Contact& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });
  // Several manifolds can join the same two colliders; keep the deepest.
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                 current_.end());
}

void PhysicsWorld::BuildEvents() {
  events_.clear();
  next_.clear();
  triggerPairs_ = contactPairs_ = 0;
  auto velocityOf = [](const Collider* c) {
    return c->body_ ? c->body_->preStepVelocity_ : Vector3{};
  };
  auto add = [&](EventKind kind, const Contact& ct) {
    Event e{kind, ct.a, ct.b, ct.a->generation_, ct.b->generation_, ct.point, ct.normal, {}};
    if (kind == EventKind::CollisionEnter) e.relativeVelocity = velocityOf(ct.b) - velocityOf(ct.a);
    events_.push_back(e);
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
      const Contact& gone = previous_[i];
      if (gone.trigger) {
        add(EventKind::Exit, gone);
      } else if (gone.missing < kContactMemory) {
        // A resting contact can blink out for a step; it has not ended until it stays away.
        next_.push_back(gone);
        ++next_.back().missing;
      }
      ++i;
    } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
      add(current_[j].trigger ? EventKind::Enter : EventKind::CollisionEnter, current_[j]);
      next_.push_back(current_[j]);
      ++j;
    } else {
      if (current_[j].trigger) {
        add(previous_[i].trigger ? EventKind::Stay : EventKind::Enter, current_[j]);
      } else if (previous_[i].trigger) {
        add(EventKind::CollisionEnter, current_[j]);
      }
      next_.push_back(current_[j]);
      ++i;
      ++j;
    }
  }
  for (const Contact& ct : current_) (ct.trigger ? triggerPairs_ : contactPairs_)++;
  previous_.swap(next_);
}

void PhysicsWorld::DeliverEvents() {
  // Handlers may run queries, which never touch this list; copy each event out anyway.
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
  events_.clear();
}

void PhysicsWorld::DeliverSide(const Event& e, bool sideA) {
  Collider* self = sideA ? e.a : e.b;
  Collider* other = sideA ? e.b : e.a;
  auto valid = [&] { return IsValid(e.a, e.genA) && IsValid(e.b, e.genB); };
  if (!valid()) return;
  GameObject* targets[2] = {&self->gameObject(), nullptr};
  if (self->body_ && &self->body_->gameObject() != targets[0])
    targets[1] = &self->body_->gameObject();
  Collision collision;
  if (e.kind == EventKind::CollisionEnter) {
    collision.collider = other;
    collision.rigidbody = other->body_;
    collision.gameObject = &other->gameObject();
    collision.transform = &other->transform();
    collision.thisCollider = self;
    collision.point = e.point;
    collision.normal = sideA ? e.normal : -e.normal;
    collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
  }
  for (GameObject* target : targets) {
    if (!target || !target->activeInHierarchy()) continue;
    // Handlers may add components; call those that were there when delivery began.
    const size_t first = scratchComponents_.size();
    for (const auto& comp : target->components()) scratchComponents_.push_back(comp.get());
    const size_t last = scratchComponents_.size();
    for (size_t k = first; k < last; ++k) {
      if (!valid() || !target->activeInHierarchy()) break;
      Component* comp = scratchComponents_[k];
      if (!comp->alive()) continue;
      switch (e.kind) {
        case EventKind::Enter:
          comp->OnTriggerEnter(*other);
          break;
        case EventKind::Stay:
          comp->OnTriggerStay(*other);
          break;
        case EventKind::Exit:
          comp->OnTriggerExit(*other);
          break;
        case EventKind::CollisionEnter:
          comp->OnCollisionEnter(collision);
          break;
      }
    }
    scratchComponents_.resize(first);
  }
}

// ------------------------------------------------------------------ queries

void PhysicsWorld::UpdateLeaf(Collider& c, Vector3 dims) {
  c.leafVersion_ = c.transform().version();
  c.leafDims_ = dims;
  c.leafCenter_ = c.center;
  const Bounds b = c.bounds();
  btDbvtVolume box = btDbvtVolume::FromMM(ToBullet(b.min()), ToBullet(b.max()));
  const int layer = c.gameObject().layer() & 31;
  if (c.leaf_ && layer == c.leafLayer_) {
    // Moving a little within its padded box costs nothing.
    queries_->trees[layer].update(c.leaf_, box, kLeafPadding);
    return;
  }
  RemoveLeaf(c);
  box.Expand(btVector3(kLeafPadding, kLeafPadding, kLeafPadding));
  c.leaf_ = queries_->trees[layer].insert(box, &c);
  c.leafLayer_ = layer;
}

void PhysicsWorld::RemoveLeaf(Collider& c) {
  if (!c.leaf_) return;
  queries_->trees[c.leafLayer_].remove(c.leaf_);
  c.leaf_ = nullptr;
  c.leafLayer_ = -1;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0)) return false;
  SyncForQueries();
  RayVisitor visitor(*this, Ray{origin, dir}, std::min(maxDistance, kFarDistance), layerMask,
                     triggers, nullptr);
  WalkRay(origin, dir, std::min(maxDistance, kFarDistance), layerMask, visitor);
  if (!visitor.found) return false;
  hit = visitor.best;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                             uint32_t layerMask, QueryTriggerInteraction triggers,
                             std::vector<RaycastHit>& out) {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0)) return 0;
  SyncForQueries();
  const size_t first = out.size();
  RayVisitor visitor(*this, Ray{origin, dir}, std::min(maxDistance, kFarDistance), layerMask,
                     triggers, &out);
  WalkRay(origin, dir, std::min(maxDistance, kFarDistance), layerMask, visitor);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(out.size() - first);
}

void PhysicsWorld::WalkRay(Vector3 origin, Vector3 dir, float length, uint32_t layerMask,
                           RayVisitor& visitor) {
  const btVector3 from = ToBullet(origin), to = ToBullet(origin + dir * length);
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
    signs[i] = inverse[i] < 0;
  }
  const btVector3 none(0, 0, 0);
  for (int layer = 0; layer < Physics::kLayerCount; ++layer) {
    const btDbvt& tree = queries_->trees[layer];
    if ((layerMask & (1u << layer)) == 0 || !tree.m_root) continue;
    tree.rayTestInternal(tree.m_root, from, to, inverse, signs, length, none, none, queries_->stack,
                         visitor);
  }
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                QueryTriggerInteraction triggers, std::vector<Collider*>& out) {
  if (!(radius >= 0)) return 0;
  SyncForQueries();
  const size_t first = out.size();
  SphereVisitor visitor(*this, center, radius, layerMask, triggers, out);
  const btDbvtVolume box = btDbvtVolume::FromCR(ToBullet(center), radius);
  for (int layer = 0; layer < Physics::kLayerCount; ++layer) {
    const btDbvt& tree = queries_->trees[layer];
    if ((layerMask & (1u << layer)) == 0 || !tree.m_root) continue;
    tree.collideTV(tree.m_root, box, visitor);
  }
  return static_cast<int>(out.size() - first);
}
