// Keeping Bullet in step with the scene. Every frame the scene's transforms, colliders and
// body settings may have changed in any order; this file guarantees that Bullet steps exactly
// what the scene holds, and that what Bullet moved is written back before anyone reads it.
// How: components mark themselves dirty (MarkDirty) and the world flushes the dirty set once
// before a step or a query (Flush, Sync), rebuilding a body's compound only when its colliders
// changed and otherwise just moving it; transforms are compared by version so unmoved objects
// cost nothing. After the step, bodies are written back parents first (WriteBack), so a
// child's write is never undone by its parent's.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletLibmInternal.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/Rigidbody.h"

using namespace physics_internal;

// ------------------------------------------------------------------ world

PhysicsWorld::Impl::Impl()
    : configuration(ConfigurationInfo()),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration),
      emptyShape(0.05f),
      sweepSphere(1.0f) {
  SizeForBattle();
}

PhysicsWorld::PhysicsWorld()
    : impl_(std::make_unique<Impl>()),
      filter_(std::make_unique<PairFilter>()),
      queries_(std::make_unique<QueryTrees>()) {
  KeepPortableLibm();
  // Look at every pair each step when cleaning up, or exits come steps late.
  impl_->broadphase.m_cupdates = 100;
  impl_->dispatcher.setNearCallback(&PhysicsWorld::Impl::DispatchPair);
  impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  // We update the boxes of what we move ourselves; Bullet need only do the active ones.
  impl_->world.setForceUpdateAllAabbs(false);
  impl_->world.setGravity(ToBullet(gravity_));
  // The contact lists of a big battle, taken with the world so that a step that sees more
  // touching pairs than any before it does not grow them in the middle of a fight.
  for (auto* list : {&current_, &previous_, &next_}) list->reserve(kReservedContacts);
  events_.reserve(kReservedContacts);
  contactOrder_.reserve(kReservedContacts);
  contactOrderScratch_.reserve(kReservedContacts);
  // Every ragdoll that falls switches on its limbs' colliders: a battle where soldiers die fast
  // registers hundreds of them mid-fight.
  colliders_.reserve(kReservedColliders);
  for (auto* list : {&notedColliders_, &pollColliders_}) list->reserve(kReservedColliders);
  notedTransforms_.reserve(kReservedColliders);
  watched_.reserve(kReservedColliders);
  // A sync that moves more objects than any before it must not grow the list mid-fight.
  impl_->moved.reserve(kReservedColliders);
  for (auto* list : {&bodies_, &liveBodies_, &writeOrder_, &parkedMoves_, &notedBodies_,
                     &pollBodies_, &mergedBodies_})
    list->reserve(kReservedBodies);
}

PhysicsWorld::~PhysicsWorld() {
  // The scene destroys its objects before its systems, so everything has left by now; should
  // anything remain, take it out of Bullet and make it forget us.
  for (Joint& j : joints_)
    if (j.inWorld) impl_->world.removeConstraint(&j.constraint->bullet());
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
  impl_->world.setGravity(ToBullet(g));
  for (Rigidbody* rb : bodies_) ApplyGravity(*rb);
}

int PhysicsWorld::broadphasePairCount() const {
  return impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

// ------------------------------------------------------------------ registration

Rigidbody* PhysicsWorld::FindBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
  return nullptr;
}

Collider* PhysicsWorld::Impl::ColliderAt(const btCollisionObject* o, int childIndex) {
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
  if (c.impl_->shape) return;
  switch (c.shape()) {
    case Collider::Shape::Box:
      c.impl_->shape = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
      break;
    case Collider::Shape::Sphere:
      c.impl_->shape = std::make_unique<btSphereShape>(1.0f);
      break;
    case Collider::Shape::Capsule:
      // Radius 1, straight part 2: local scaling then sets radius and half length directly.
      c.impl_->shape = std::make_unique<btCapsuleShape>(1.0f, 2.0f);
      break;
  }
  c.impl_->shape->setUserPointer(&c);
  c.appliedDims_ = {-1, -1, -1};
  // The object it has when standalone (trigger or static), made with the component.
  btCollisionObject& object = c.impl_->object;
  object.setUserPointer(&c);
  object.setUserIndex(kColliderTag);
  object.setFriction(kFriction);
  object.setRestitution(kRestitution);
}

void PhysicsWorld::ResizeShape(Collider& c, Vector3 dims) {
  c.appliedDims_ = dims;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      auto& box = static_cast<btBoxShape&>(*c.impl_->shape);
      const btVector3 half(std::max(dims.x, kMinDimension), std::max(dims.y, kMinDimension),
                           std::max(dims.z, kMinDimension));
      box.setLocalScaling(half);
      // The margin lives inside the box; keep it smaller than thin boxes.
      box.setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
      break;
    }
    case Collider::Shape::Sphere:
      static_cast<btSphereShape&>(*c.impl_->shape)
          .setUnscaledRadius(std::max(dims.x, kMinDimension));
      break;
    case Collider::Shape::Capsule: {
      const float r = std::max(dims.x, kMinDimension), h = std::max(dims.y, kMinDimension);
      c.impl_->shape->setLocalScaling(btVector3(r, h, r));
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
  c.serial_ = ++nextSerial_;
  c.transform().AddWatcher(*this);
  const Watched w{&c.transform(), &c};
  watched_.insert(std::upper_bound(watched_.begin(), watched_.end(), w, ByTransform), w);
  colliders_.push_back(&c);
  EnsureShape(c);
  ResizeShape(c, c.WorldDimensions(Abs(c.transform().lossyScale())));
  c.appliedTrigger_ = c.isTrigger;
  c.appliedLayer_ = c.gameObject().layer();
  c.appliedParent_ = c.transform().parent();
  c.appliedVersion_ = c.transform().version();
  c.appliedRevision_ = c.revision_;
  Attach(c, FindBody(c));
  UpdateLeaf(c, c.appliedDims_);
}

void PhysicsWorld::UnregisterCollider(Collider& c) {
  if (!c.registered_) return;
  c.transform().RemoveWatcher();
  const Watched w{&c.transform(), &c};
  for (auto it = std::lower_bound(watched_.begin(), watched_.end(), w, ByTransform);
       it != watched_.end() && it->transform == w.transform; ++it)
    if (it->collider == &c) {
      watched_.erase(it);
      break;
    }
  DropPairs(c);
  ++c.generation_;
  Detach(c);
  RemoveLeaf(c);
  EraseValue(colliders_, &c);
  EraseValue(reregister_, &c);
  if (c.noted_) {
    EraseValue(notedColliders_, &c);
    c.noted_ = false;
  }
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
    btCompoundShape& compound = rb->impl_->compound;
    while (compound.getNumChildShapes() > 0)
      compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    rb->impl_->body.setCollisionShape(&impl_->emptyShape);
    rb->single_ = false;
    MarkDirty(*rb);
  } else {
    if (c.impl_->object.getBroadphaseHandle()) impl_->world.removeCollisionObject(&c.impl_->object);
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
  rb.serial_ = ++nextSerial_;
  bodies_.push_back(&rb);
  btRigidBody& b = rb.impl_->body;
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
  if (rb.noted_) {
    EraseValue(notedBodies_, &rb);
    rb.noted_ = false;
  }
  if (rb.moveParked_) {
    EraseValue(parkedMoves_, &rb);
    rb.moveParked_ = false;
  }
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
  std::erase_if(joints_, [&](const Joint& j) {
    if (j.a != &rb && j.b != &rb) return false;
    --j.a->jointCount_;
    --j.b->jointCount_;
    return true;
  });
}

void PhysicsWorld::MarkDirty(Rigidbody& rb) {
  // An unregistered body is out of the world and stays out: nothing to rebuild.
  if (rb.dirty_ || !rb.registered_) return;
  rb.dirty_ = true;
  dirtyBodies_.push_back(&rb);
}

void PhysicsWorld::NoteCollider(Collider& c) {
  if (c.noted_ || !c.registered_) return;
  c.noted_ = true;
  notedColliders_.push_back(&c);
}

void PhysicsWorld::NoteBody(Rigidbody& rb) {
  if (rb.noted_ || !rb.registered_) return;
  rb.noted_ = true;
  notedBodies_.push_back(&rb);
}

void PhysicsWorld::ParkMove(Rigidbody& rb) {
  if (rb.moveParked_ || !rb.registered_) return;
  rb.moveParked_ = true;
  parkedMoves_.push_back(&rb);
  writeOrderDirty_ = true;
}

void PhysicsWorld::WatchedTransformChanged(Transform& t) {
  notedTransforms_.push_back(&t);
}

void PhysicsWorld::WatchedTransformForgotten(Transform& t) {
  EraseValue(notedTransforms_, &t);
}

void PhysicsWorld::InsertLive(Rigidbody& rb) {
  liveBodies_.insert(
      std::upper_bound(liveBodies_.begin(), liveBodies_.end(), &rb, BySerial<Rigidbody>), &rb);
  writeOrderDirty_ = true;
  // In the world its move is written with the live bodies.
  if (rb.moveParked_) {
    EraseValue(parkedMoves_, &rb);
    rb.moveParked_ = false;
  }
}

void PhysicsWorld::EraseLive(Rigidbody& rb) {
  auto it = std::lower_bound(liveBodies_.begin(), liveBodies_.end(), &rb, BySerial<Rigidbody>);
  if (it != liveBodies_.end() && *it == &rb) liveBodies_.erase(it);
  writeOrderDirty_ = true;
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

void PhysicsWorld::AddJoint(JointConstraint& joint, Rigidbody& a, Rigidbody& b) {
  for (const Joint& j : joints_)
    if (j.constraint == &joint) return;
  joints_.push_back({&joint, &a, &b, false});
  ++a.jointCount_;
  ++b.jointCount_;
  if (a.inWorld_ && b.inWorld_ && !a.dirty_ && !b.dirty_) {
    impl_->world.addConstraint(&joint.bullet(), true);
    joints_.back().inWorld = true;
  }
}

void PhysicsWorld::RemoveJoint(JointConstraint& joint) {
  for (auto it = joints_.begin(); it != joints_.end(); ++it)
    if (it->constraint == &joint) {
      if (it->inWorld) impl_->world.removeConstraint(&joint.bullet());
      --it->a->jointCount_;
      --it->b->jointCount_;
      joints_.erase(it);
      return;
    }
}

void PhysicsWorld::AddJointsOf(Rigidbody& rb) {
  if (rb.jointCount_ == 0) return;
  for (Joint& j : joints_)
    if (!j.inWorld && (j.a == &rb || j.b == &rb) && j.a->inWorld_ && j.b->inWorld_) {
      impl_->world.addConstraint(&j.constraint->bullet(), true);
      j.inWorld = true;
    }
}

void PhysicsWorld::RemoveJointsOf(Rigidbody& rb) {
  if (rb.jointCount_ == 0) return;
  for (Joint& j : joints_)
    if (j.inWorld && (j.a == &rb || j.b == &rb)) {
      impl_->world.removeConstraint(&j.constraint->bullet());
      j.inWorld = false;
    }
}

void PhysicsWorld::IgnoreCollision(Rigidbody& a, Rigidbody& b) {
  a.impl_->body.setIgnoreCollisionCheck(&b.impl_->body, true);
  b.impl_->body.setIgnoreCollisionCheck(&a.impl_->body, true);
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
  btRigidBody& b = rb.impl_->body;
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
  rb.impl_->body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                           free(RigidbodyConstraints::FreezePositionY),
                                           free(RigidbodyConstraints::FreezePositionZ)));
  rb.impl_->body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                            free(RigidbodyConstraints::FreezeRotationY),
                                            free(RigidbodyConstraints::FreezeRotationZ)));
  if (HasConstraint(k, RigidbodyConstraints::FreezeRotation)) {
    // Keep the spin on a frozen axis exactly zero, whatever was set before.
    const btVector3 w = rb.impl_->body.getAngularVelocity() * rb.impl_->body.getAngularFactor();
    rb.impl_->body.setAngularVelocity(w);
  }
}

void PhysicsWorld::ApplyGravity(Rigidbody& rb) {
  btRigidBody& b = rb.impl_->body;
  if (rb.appliedGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBullet(gravity_));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::ApplySettings(Rigidbody& rb) {
  btRigidBody& b = rb.impl_->body;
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

btTransform PhysicsWorld::Impl::BodyFrame(const Rigidbody& rb) {
  const Transform& t = rb.transform();
  return ComposeFrame(t.position(), t.rotation(), rb.framePosition_, rb.frameRotation_);
}

void PhysicsWorld::RebuildShape(Rigidbody& rb) {
  btCompoundShape& compound = rb.impl_->compound;
  while (compound.getNumChildShapes() > 0)
    compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  const Transform& t = rb.transform();
  const btTransform toLocal = MakeTransform(t.position(), t.rotation()).inverse();
  const uint64_t bodyVersion = t.version();
  for (Collider* c : rb.solids_) {
    c->appliedVersion_ = c->transform().version();
    c->appliedBodyVersion_ = bodyVersion;
    c->appliedRevision_ = c->revision_;
  }
  rb.frameRotation_ = Quaternion::identity();
  if (rb.solids_.empty()) {
    rb.framePosition_ = rb.customCenterOfMass_ ? rb.centerOfMass_ : Vector3{};
    rb.centerOfMass_ = rb.framePosition_;
    rb.impl_->body.setCollisionShape(&impl_->emptyShape);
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
      rb.impl_->body.setCollisionShape(c.impl_->shape.get());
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
      c->impl_->shape->getAabb(toLocal * ShapePose(*c), a, b);
      lo.setMin(a);
      hi.setMax(b);
    }
    rb.centerOfMass_ = FromBullet((lo + hi) * 0.5f);
  }
  rb.framePosition_ = rb.centerOfMass_;
  const btTransform toBody = Impl::BodyFrame(rb).inverse();
  for (size_t i = 0; i < rb.solids_.size(); ++i) {
    Collider* c = rb.solids_[i];
    c->childIndex_ = static_cast<int>(i);
    compound.addChildShape(toBody * ShapePose(*c), c->impl_->shape.get());
  }
  compound.recalculateLocalAabb();
  rb.impl_->body.setCollisionShape(&rb.impl_->compound);
}

void PhysicsWorld::RemoveFromWorld(Rigidbody& rb) {
  if (!rb.inWorld_) return;
  RemoveJointsOf(rb);
  impl_->world.removeRigidBody(&rb.impl_->body);
  rb.inWorld_ = false;
  EraseLive(rb);
  // A move asked for while it was in the world is still written back.
  if (rb.registered_ && (rb.hasMovePosition_ || rb.hasMoveRotation_)) ParkMove(rb);
}

void PhysicsWorld::UpdateBody(Rigidbody& rb) {
  rb.dirty_ = false;
  btRigidBody& b = rb.impl_->body;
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
  const btTransform frame = Impl::BodyFrame(rb);
  b.setWorldTransform(frame);
  b.setInterpolationWorldTransform(frame);
  rb.SetMotionPose(FromBullet(frame.getOrigin()), FromBullet(frame.getRotation()));
  rb.syncedVersion_ = rb.transform().version();
  // A kinematic body without solid colliders touches nothing: keep it out of the world.
  if (!rb.appliedKinematic_ || hasSolids) {
    impl_->world.addRigidBody(&b, static_cast<int>(rb.group_), static_cast<int>(rb.mask_));
    rb.inWorld_ = true;
    InsertLive(rb);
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
  if (c.impl_->object.getBroadphaseHandle()) impl_->world.removeCollisionObject(&c.impl_->object);
  if (!c.registered_ || c.childIndex_ >= 0) return;
  c.impl_->object.setCollisionShape(c.impl_->shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.appliedTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.impl_->object.setCollisionFlags(flags);
  c.impl_->object.setWorldTransform(ShapePose(c));
  c.appliedVersion_ = c.transform().version();
  c.appliedRevision_ = c.revision_;
  c.appliedLayer_ = c.gameObject().layer();
  // A layer that meets nothing makes no pairs, yet its boxes would still be walked by every
  // other box that moves (a landed soldier's volume grows through the whole horde each step):
  // such a collider lives only in the query trees. A change of layer or of the matrix comes
  // back here.
  const uint32_t mask = Physics::CollisionMask(c.appliedLayer_);
  if (mask == 0) return;
  impl_->world.addCollisionObject(&c.impl_->object, static_cast<int>(LayerBit(c.appliedLayer_)),
                                  static_cast<int>(mask));
  // Triggers stay awake so they keep seeing bodies that fell asleep inside them; solid
  // statics sleep so that resting bodies cost nothing against them.
  c.impl_->object.forceActivationState(c.appliedTrigger_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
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
  // Queries read only the colliders: moves of transforms that carry none cannot change them.
  if (dirtyBodies_.empty() && dirtyColliders_.empty() && notedTransforms_.empty() &&
      notedColliders_.empty() && appliedMatrix_ == Physics::layerMatrixVersion())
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
  if (t.version() != c.leafVersion_ || dims != c.leafDims_ || c.revision_ != c.leafRevision_ ||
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
      if (rb->inWorld_) impl_->moved.push_back(&rb->impl_->body);
    }
    const uint64_t bodyVersion = rb->transform().version();
    if (t.version() == c.appliedVersion_ && bodyVersion == c.appliedBodyVersion_ &&
        c.revision_ == c.appliedRevision_)
      return;
    // A new centre or axis moves the shape on its own object.
    const bool shapeMoved = c.revision_ != c.appliedRevision_;
    c.appliedVersion_ = t.version();
    c.appliedBodyVersion_ = bodyVersion;
    c.appliedRevision_ = c.revision_;
    // On the body's own object only the centre (or the scale, above) can move the shape.
    if (&t == &rb->transform() && !shapeMoved) return;
    const btTransform local = Impl::BodyFrame(*rb).inverse() * ShapePose(c);
    if (rb->single_) {
      // The shape moved on the body (an animated child): the body's frame must follow it.
      if (!SameTransform(local, btTransform::getIdentity())) MarkDirty(*rb);
      return;
    }
    btCompoundShape& compound = rb->impl_->compound;
    if (c.childIndex_ < compound.getNumChildShapes() &&
        !SameTransform(local, compound.getChildTransform(c.childIndex_))) {
      compound.updateChildTransform(c.childIndex_, local, false);
      if (std::find(compoundMoved_.begin(), compoundMoved_.end(), rb) == compoundMoved_.end())
        compoundMoved_.push_back(rb);
    }
    return;
  }
  if (c.dirty_ || !c.impl_->object.getCollisionShape()) return;  // placed when added
  if (!resized && t.version() == c.appliedVersion_ && c.revision_ == c.appliedRevision_) return;
  c.appliedVersion_ = t.version();
  c.appliedRevision_ = c.revision_;
  c.impl_->object.setWorldTransform(ShapePose(c));
  impl_->moved.push_back(&c.impl_->object);
}

void PhysicsWorld::PollBody(Rigidbody& rb, bool beforeStep, float dt) {
  ApplySettings(rb);
  // Out of the world (a ragdoll part waiting for its ragdoll, a kinematic body with nothing
  // solid) nothing about its pose matters: it is posed from its transform when it goes in.
  if (!rb.inWorld_ && !rb.dirty_) return;
  btRigidBody& b = rb.impl_->body;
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
      return 1.0f - Mathf::Pow(1.0f / (1.0f + d * dt), 1.0f / dt);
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
      impl_->moved.push_back(&b);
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
    impl_->moved.push_back(&b);
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    return;
  }
  if (t.version() == rb.syncedVersion_) return;
  // Someone moved the transform of a simulated body: place the body there.
  rb.syncedVersion_ = t.version();
  const btTransform frame = Impl::BodyFrame(rb);
  if (SameTransform(frame, b.getWorldTransform())) return;
  b.setWorldTransform(frame);
  b.setInterpolationWorldTransform(frame);
  b.activate();
  impl_->moved.push_back(&b);
}

void PhysicsWorld::Sync(bool beforeStep, float dt, bool bodies) {
  if (appliedMatrix_ != Physics::layerMatrixVersion()) {
    appliedMatrix_ = Physics::layerMatrixVersion();
    for (Collider* c : colliders_) MarkOwnerDirty(*c);
  }
  impl_->moved.clear();
  compoundMoved_.clear();
  ListCollidersToPoll();
  for (Collider* c : pollColliders_) PollCollider(*c);
  pollColliders_.clear();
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
  if (bodies) {
    ListBodiesToPoll();
    for (Rigidbody* rb : mergedBodies_) PollBody(*rb, beforeStep, dt);
    mergedBodies_.clear();
  }
  for (Rigidbody* rb : compoundMoved_) {
    if (rb->dirty_) continue;
    rb->impl_->compound.recalculateLocalAabb();
    if (rb->inWorld_) impl_->moved.push_back(&rb->impl_->body);
  }
  Flush();
  for (btCollisionObject* o : impl_->moved)
    if (o->getBroadphaseHandle()) impl_->world.updateSingleAabb(o);
  impl_->moved.clear();
  compoundMoved_.clear();
  if (bodies) lastStamp_ = Transform::changeStamp();
}

bool PhysicsWorld::ByTransform(const Watched& a, const Watched& b) {
  return std::less<const Transform*>()(a.transform, b.transform);
}

void PhysicsWorld::ListCollidersToPoll() {
  // Everything a poll can find changed reaches one of these lists: a move, a new parent or a
  // new layer notes the transform; a field notes the collider. Polled in registration order,
  // as when every collider was polled, so Bullet and the query trees see the same sequence.
  ++pollStamp_;
  auto list = [this](Collider& c) {
    if (c.pollStamp_ == pollStamp_) return;
    c.pollStamp_ = pollStamp_;
    pollColliders_.push_back(&c);
  };
  for (Transform* t : notedTransforms_) {
    t->TakeWatchNote();
    for (auto it =
             std::lower_bound(watched_.begin(), watched_.end(), Watched{t, nullptr}, ByTransform);
         it != watched_.end() && it->transform == t; ++it)
      list(*it->collider);
  }
  notedTransforms_.clear();
  for (Collider* c : notedColliders_) {
    c->noted_ = false;
    list(*c);
  }
  notedColliders_.clear();
  std::sort(pollColliders_.begin(), pollColliders_.end(), BySerial<Collider>);
}

void PhysicsWorld::ListBodiesToPoll() {
  // The live bodies every step, and the others only when a field changed or they wait for a
  // rebuild: a parked body with nothing new has nothing to tell Bullet.
  ++pollStamp_;
  pollBodies_.clear();
  for (Rigidbody* rb : notedBodies_) {
    rb->noted_ = false;
    rb->pollStamp_ = pollStamp_;
    pollBodies_.push_back(rb);
  }
  notedBodies_.clear();
  for (Rigidbody* rb : dirtyBodies_)
    if (rb->pollStamp_ != pollStamp_) {
      rb->pollStamp_ = pollStamp_;
      pollBodies_.push_back(rb);
    }
  std::sort(pollBodies_.begin(), pollBodies_.end(), BySerial<Rigidbody>);
  mergedBodies_.clear();
  size_t i = 0;
  for (Rigidbody* live : liveBodies_) {
    for (; i < pollBodies_.size() && pollBodies_[i]->serial_ < live->serial_; ++i)
      mergedBodies_.push_back(pollBodies_[i]);
    if (i < pollBodies_.size() && pollBodies_[i] == live) ++i;
    mergedBodies_.push_back(live);
  }
  for (; i < pollBodies_.size(); ++i) mergedBodies_.push_back(pollBodies_[i]);
  pollBodies_.clear();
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
  for (Rigidbody* rb : liveBodies_) {  // the others have no contacts, no sweep
    const bool simulated = !rb->appliedKinematic_;
    rb->preStepVelocity_ = simulated ? FromBullet(rb->impl_->body.getLinearVelocity()) : Vector3{};
    rb->preStepOrigin_ = FromBullet(rb->impl_->body.getWorldTransform().getOrigin());
  }
  stepping_ = true;
  dispatching = this;
  impl_->world.stepSimulation(dt, 0, dt);
  dispatching = nullptr;
  ClampFastBodies();
  WriteBack();
  CollectContacts();
  BuildEvents();
  stepping_ = false;
  FrameStats::AddPhysics(FrameStats::Now() - start);
  DeliverEvents();
}

void PhysicsWorld::WriteBack() {
  if (writeOrderDirty_) {
    writeOrderDirty_ = false;
    // Parents before children, in registration order within a depth: one pass per depth
    // (rigs are a few levels deep) rather than std::stable_sort, which takes a heap buffer.
    // Only bodies in the world write back, and those out of it with a move to apply.
    std::sort(parkedMoves_.begin(), parkedMoves_.end(), BySerial<Rigidbody>);
    mergedBodies_.clear();
    std::merge(liveBodies_.begin(), liveBodies_.end(), parkedMoves_.begin(), parkedMoves_.end(),
               std::back_inserter(mergedBodies_), BySerial<Rigidbody>);
    int deepest = 0;
    for (const Rigidbody* rb : mergedBodies_) deepest = std::max(deepest, rb->depth_);
    writeOrder_.clear();
    for (int d = 0; d <= deepest; ++d)
      for (Rigidbody* rb : mergedBodies_)
        if (rb->depth_ == d) writeOrder_.push_back(rb);
    mergedBodies_.clear();
  }
  for (Rigidbody* rb : writeOrder_) {
    Transform& t = rb->transform();
    if (rb->appliedKinematic_) {
      if (rb->hasMovePosition_) t.SetPosition(rb->movePosition_);
      if (rb->hasMoveRotation_) t.SetRotation(rb->moveRotation_);
      rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
      continue;
    }
    if (!rb->inWorld_ || !rb->impl_->body.isActive()) continue;
    Vector3 p;
    Quaternion q;
    DecomposeFrame(rb->impl_->body.getWorldTransform(), rb->framePosition_, rb->frameRotation_, p,
                   q);
    t.SetPositionAndRotation(p, q);
  }
  // Only after every write: a parent's write moves its children.
  // (A body out of the world takes its transform's version when it goes in.)
  for (Rigidbody* rb : writeOrder_)
    if (rb->inWorld_) rb->syncedVersion_ = rb->transform().version();
  if (!parkedMoves_.empty()) {
    for (Rigidbody* rb : parkedMoves_) rb->moveParked_ = false;
    parkedMoves_.clear();
    writeOrderDirty_ = true;
  }
}
