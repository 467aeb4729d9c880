#pragma once
// The Bullet side of a body, seen only by the physics sources. It lives in one block made with
// the component, so reaching Bullet's body costs what it did when the component held it.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/Rigidbody.h"

namespace physics_internal {

// Where a kinematic body should be at the end of the coming step; Bullet derives the
// body's velocity from it, which is what lets a walking soldier shove a ragdoll.
class PoseMotionState : public btMotionState {
 public:
  explicit PoseMotionState(const btTransform& pose) : pose(pose) {}
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform& in) override { pose = in; }
  btTransform pose;
};

}  // namespace physics_internal

struct Rigidbody::Impl {
  // From Bullet's allocator, so the allocation counter files it with Bullet's, like the body.
  BT_DECLARE_ALIGNED_ALLOCATOR();
  // Starts at `pose` with `emptyShape` (the world's stand-in until it has a solid collider).
  Impl(const btTransform& pose, btCollisionShape& emptyShape);

  physics_internal::PoseMotionState motion;
  btCompoundShape compound;
  btRigidBody body;
};
