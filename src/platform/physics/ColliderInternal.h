#pragma once
// The Bullet side of a collider, seen only by the physics sources. Made with the component
// (pooled objects wake in the middle of a fight, when nothing may be allocated).
#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/physics/Collider.h"

struct Collider::Impl {
  // From Bullet's allocator, so the allocation counter files it with Bullet's, like the object.
  BT_DECLARE_ALIGNED_ALLOCATOR();
  std::unique_ptr<btCollisionShape> shape;  // box, sphere or capsule, by Collider::shape()
  btCollisionObject object;                 // its own object when standalone (trigger or static)
  // The collider's box in its layer's query tree.
  btDbvtNode* leaf = nullptr;
};
