#pragma once
// What a joint between two bodies is made of: a Bullet constraint. Public headers name only
// JointConstraint, so nothing outside the physics library sees Bullet; RagdollBuilder makes
// one, a Ragdoll owns it and the world adds and removes it (PhysicsWorld::AddJoint).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>

class JointConstraint {
 public:
  explicit JointConstraint(std::unique_ptr<btTypedConstraint> constraint)
      : constraint_(std::move(constraint)) {}

  btTypedConstraint& bullet() const { return *constraint_; }

 private:
  std::unique_ptr<btTypedConstraint> constraint_;
};
