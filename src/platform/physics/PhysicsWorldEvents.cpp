// Trigger and contact events. Guarantees: a pair of colliders gets one enter when it starts
// touching, one stay each step it goes on touching and one exit when it stops or either side
// is disabled or destroyed; events are delivered after the step, in a fixed order, to both
// sides, and a handler that destroys or disables an object never sees a stale one.
// How: trigger pairs are tested exactly (ShapeOverlap) while Bullet dispatches broadphase
// pairs, with no manifold made for them; solid pairs are read from Bullet's manifolds after
// the step, and a contact may go missing for kContactMemory steps before it ends. The pairs of
// this step are compared with the last step's by key to build the events; each side is checked
// by generation before delivery.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"

using namespace physics_internal;

// ------------------------------------------------------------------ trigger pairs

void PhysicsWorld::Impl::DispatchPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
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
  TestTriggerPair(*dispatching, *o0, *o1);
}

btTransform PhysicsWorld::Impl::ShapeWorld(const Collider& c) {
  if (c.childIndex_ < 0 || !c.body_)
    // The object is made with the collider but placed only once it stands alone in the world.
    return c.impl_->object.getCollisionShape() ? c.impl_->object.getWorldTransform() : ShapePose(c);
  const btRigidBody& b = c.body_->impl_->body;
  if (c.body_->single_) return b.getWorldTransform();
  return b.getWorldTransform() * c.body_->impl_->compound.getChildTransform(c.childIndex_);
}

btVector3 PhysicsWorld::Impl::ShapeCentre(const Collider& c) {
  if (c.childIndex_ < 0 || !c.body_) return ShapeWorld(c).getOrigin();
  const btRigidBody& b = c.body_->impl_->body;
  if (c.body_->single_) return b.getWorldTransform().getOrigin();
  return b.getWorldTransform()(
      c.body_->impl_->compound.getChildTransform(c.childIndex_).getOrigin());
}

// A card unit's reach holds nearly the whole horde: most trigger pairs are a volume whose
// centre lies inside a sphere, and a volume holds its own centre, so the two centres decide
// them. Only a centre inside by a margin is decided here: the exact test would say the same.
bool PhysicsWorld::Impl::CentreInSphere(const Collider& a, Vector3 ca, const Collider& b,
                                        Vector3 cb) {
  constexpr float kSlack = 1e-3f;
  const float d2 = (ca - cb).sqrMagnitude();
  auto holds = [d2](const Collider& sphere) {
    if (sphere.shape() != Collider::Shape::Sphere) return false;
    const float room = sphere.appliedDims_.x * (1 - kSlack) - kSlack;
    return room > 0 && d2 <= room * room;
  };
  return holds(a) || holds(b);
}

// Broadphase boxes are fat and square: many pairs they bring are two volumes whose bounding
// spheres are apart, which the exact test (and the rotations it needs) would only confirm.
// Only spheres apart by a margin are decided here.
bool PhysicsWorld::Impl::SurelyApart(const Collider& a, Vector3 ca, const Collider& b, Vector3 cb) {
  constexpr float kSlack = 1e-3f;
  auto reach = [](const Collider& c) {
    const Vector3 d = c.appliedDims_;
    switch (c.shape()) {
      case Collider::Shape::Sphere:
        return d.x;
      case Collider::Shape::Capsule:
        return d.x + d.y;
      case Collider::Shape::Box:
        break;
    }
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  };
  const float r = (reach(a) + reach(b)) * (1 + kSlack) + kSlack;
  return (ca - cb).sqrMagnitude() > r * r;
}

void PhysicsWorld::Impl::TestTriggerPair(PhysicsWorld& world, const btCollisionObject& o0,
                                         const btCollisionObject& o1) {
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
      // Most pairs are decided from the centres alone; the whole poses are made only when not.
      const Vector3 ca = FromBullet(ShapeCentre(*a)), cb = FromBullet(ShapeCentre(*b));
      if (SurelyApart(*a, ca, *b, cb)) continue;
      if (!CentreInSphere(*a, ca, *b, cb)) {
        const btTransform pa = ShapeWorld(*a), pb = ShapeWorld(*b);
        // A sphere's rotation is never read, and reading one out of Bullet's matrix is dear.
        auto rotationOf = [](const Collider& c, const btTransform& pose) {
          return c.shape() == Collider::Shape::Sphere ? Quaternion::identity()
                                                      : FromBullet(pose.getRotation());
        };
        const ShapeOverlap::Volume va{a->shape(), a->appliedDims_, ca, rotationOf(*a, pa)};
        const ShapeOverlap::Volume vb{b->shape(), b->appliedDims_, cb, rotationOf(*b, pb)};
        if (!ShapeOverlap::Test(va, vb)) continue;
      }
      if (a->id_ > b->id_) std::swap(a, b);
      Contact ct;
      ct.a = a;
      ct.b = b;
      ct.key = PairKey(a->id_, b->id_);
      ct.distance = 0;
      ct.point = (ca + cb) * 0.5f;
      ct.normal = Vector3{};
      ct.trigger = true;
      ct.missing = 0;
      world.current_.push_back(ct);
    }
}

void PhysicsWorld::CollectContacts() {
  const int n = impl_->dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0 || !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
      continue;
    int deepest = 0;
    for (int k = 1; k < points; ++k)
      if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance())
        deepest = k;
    const btManifoldPoint& p = m->getContactPoint(deepest);
    Collider* c0 = Impl::ColliderAt(m->getBody0(), p.m_index0);
    Collider* c1 = Impl::ColliderAt(m->getBody1(), p.m_index1);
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
  // Down to the point and normal, so that no two contacts tie: which of two equally deep
  // manifolds std::sort put first was its library's choice, and the native and the browser
  // build's libraries choose differently. Keys are compared first, and only two contacts of
  // one pair (several manifolds) ever reach the rest.
  auto before = [](const Contact& x, const Contact& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    const float xs[] = {x.point.x, x.point.y, x.point.z, x.normal.x, x.normal.y, x.normal.z};
    const float ys[] = {y.point.x, y.point.y, y.point.z, y.normal.x, y.normal.y, y.normal.z};
    return std::lexicographical_compare(std::begin(xs), std::end(xs), std::begin(ys), std::end(ys));
  };
  contactOrder_.clear();
  for (size_t i = 0; i < current_.size(); ++i)
    contactOrder_.push_back({current_[i].key, static_cast<uint32_t>(i)});
  // By key a byte at a time, each pass keeping the order of the last (bytes all the contacts
  // share are skipped), then the contacts of one pair by the rest.
  contactOrderScratch_.resize(contactOrder_.size());
  for (int shift = 0; shift < 64; shift += 8) {
    size_t counts[257] = {};
    for (const ContactOrder& o : contactOrder_) ++counts[((o.key >> shift) & 0xff) + 1];
    if (std::find(std::begin(counts) + 1, std::end(counts), contactOrder_.size()) !=
        std::end(counts))
      continue;
    for (int d = 0; d < 256; ++d) counts[d + 1] += counts[d];
    for (const ContactOrder& o : contactOrder_)
      contactOrderScratch_[counts[(o.key >> shift) & 0xff]++] = o;
    contactOrder_.swap(contactOrderScratch_);
  }
  for (size_t i = 0; i < contactOrder_.size();) {
    size_t end = i + 1;
    while (end < contactOrder_.size() && contactOrder_[end].key == contactOrder_[i].key) ++end;
    if (end - i > 1)
      std::sort(contactOrder_.begin() + static_cast<std::ptrdiff_t>(i),
                contactOrder_.begin() + static_cast<std::ptrdiff_t>(end),
                [&](const ContactOrder& x, const ContactOrder& y) {
                  return before(current_[x.index], current_[y.index]);
                });
    i = end;
  }
  // next_ is free until BuildEvents, which clears it first.
  next_.clear();
  for (const ContactOrder& o : contactOrder_) next_.push_back(current_[o.index]);
  current_.swap(next_);
  next_.clear();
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
  // Nearly all of a horde's events are stays between objects neither of which hears them:
  // those are passed over before either side is looked at (no handler runs in between that
  // could make one hear them).
  auto mayHear = [](const Collider* c) {
    return c->gameObject().mayHearTriggerStay() ||
           (c->body_ && c->body_->gameObject().mayHearTriggerStay());
  };
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];
    if (e.kind == EventKind::Stay &&
        (!IsValid(e.a, e.genA) || !IsValid(e.b, e.genB) || (!mayHear(e.a) && !mayHear(e.b))))
      continue;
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
    // Most stays reach only components that do nothing with them.
    if (e.kind == EventKind::Stay && !target->mayHearTriggerStay()) continue;
    // Handlers may add components; call those that were there when delivery began.
    const size_t first = scratchComponents_.size();
    for (const auto& comp : target->components()) scratchComponents_.push_back(comp.get());
    const size_t last = scratchComponents_.size();
    for (size_t k = first; k < last; ++k) {
      if (!valid() || !target->activeInHierarchy()) break;
      Component* comp = scratchComponents_[k];
      if (!comp->alive() || (e.kind == EventKind::Stay && !comp->hearsTriggerStay())) continue;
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
