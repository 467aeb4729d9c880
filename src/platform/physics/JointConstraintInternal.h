#pragma once
// What a joint between two bodies is made of: a Bullet constraint. Public headers name only
// JointConstraint, so nothing outside the physics library sees Bullet; RagdollBuilder makes
// one, a Ragdoll owns it and the world adds and removes it (PhysicsWorld::AddJoint).
#include <btBulletDynamicsCommon.h>

#include <utility>

class JointConstraint {
 public:
  // One block from Bullet's allocator, constraint included, as the bare constraint was.
  BT_DECLARE_ALIGNED_ALLOCATOR();
  virtual ~JointConstraint() = default;
  virtual btTypedConstraint& bullet() = 0;
};

// A joint of one kind of Bullet constraint (btHingeConstraint, btConeTwistConstraint).
template <class Constraint>
class BulletJointConstraint final : public JointConstraint {
 public:
  template <class... Args>
  explicit BulletJointConstraint(Args&&... args) : constraint(std::forward<Args>(args)...) {}
  btTypedConstraint& bullet() override { return constraint; }

  Constraint constraint;
};
