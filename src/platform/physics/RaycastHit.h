#pragma once
#include "platform/math/Vector3.h"

class Collider;
class Rigidbody;
class Transform;

// What a ray met. The pointers are valid for the call that produced the hit;
// keep a Ref if the hit must outlive it.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  Transform* transform = nullptr;  // the collider's transform
};
