// Sweeps of fast bodies. Guarantee: a body set to continuous detection does not pass through
// a solid surface in one step, however fast it goes.
// How: Bullet's own sweep serves only convex bodies and ours are compounds, so it stays off.
// Each continuous body gets a threshold (a fifth of its smallest half-size) and a sphere a
// little inside it (ApplyContinuous); after the step, a body that moved farther than its
// threshold has that sphere swept from where it started (ClampFastBodies) and is stopped
// where the sphere first meets a solid collider its layers may touch. The next step's contact
// then takes the speed out of the approach as usual.
#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/Rigidbody.h"

using namespace physics_internal;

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

void PhysicsWorld::ApplyContinuous(Rigidbody& rb) {
  // Bullet's own sweep only serves convex bodies and ours are compounds: we sweep ourselves
  // after the step (ClampFastBodies), so Bullet's stays off.
  rb.impl_->body.setCcdMotionThreshold(0);
  rb.impl_->body.setCcdSweptSphereRadius(0);
  rb.ccdThreshold_ = rb.ccdRadius_ = 0;
  if (rb.appliedKinematic_ || rb.solids_.empty() ||
      rb.appliedDetection_ != CollisionDetectionMode::Continuous)
    return;
  btVector3 lo, hi;
  btTransform identity;
  identity.setIdentity();
  rb.impl_->body.getCollisionShape()->getAabb(identity, lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  const float smallest = std::max(half[half.minAxis()], 0.01f);
  // Sweep when the body moves more than a fifth of its smallest size in one step (about 6
  // units/s for a soldier), with a sphere a little inside it so resting contacts never stop it.
  rb.ccdThreshold_ = smallest * 0.2f;
  rb.ccdRadius_ = smallest * 0.9f;
}

void PhysicsWorld::ClampFastBodies() {
  for (Rigidbody* rb : liveBodies_) {
    if (rb->appliedKinematic_ || rb->ccdThreshold_ <= 0) continue;
    btRigidBody& b = rb->impl_->body;
    if (!b.isActive()) continue;
    const btVector3 from = ToBullet(rb->preStepOrigin_);
    btTransform to = b.getWorldTransform();
    if ((to.getOrigin() - from).length2() <= rb->ccdThreshold_ * rb->ccdThreshold_) continue;
    impl_->sweepSphere.setUnscaledRadius(rb->ccdRadius_);
    btTransform start = to;
    start.setOrigin(from);
    SweepCallback cb(*this, b, from, to.getOrigin());
    impl_->world.convexSweepTest(&impl_->sweepSphere, start, to, cb);
    if (!cb.hasHit()) continue;
    // Stop where the inner sphere meets the surface; the next step's contact takes the
    // speed out of the approach as usual.
    to.setOrigin(from.lerp(to.getOrigin(), cb.m_closestHitFraction));
    b.setWorldTransform(to);
    b.setInterpolationWorldTransform(to);
    impl_->world.updateSingleAabb(&b);
  }
}
