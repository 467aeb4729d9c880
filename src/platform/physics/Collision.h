#pragma once
#include "platform/math/Vector3.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A solid contact that began this physics step, as seen from the receiving side.
// The pointers are valid for the duration of the OnCollisionEnter call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;    // the other collider's transform
  Collider* thisCollider = nullptr;  // the receiving side's collider
  Vector3 point;                     // world contact point (the deepest one)
  Vector3 normal;                    // unit, pointing from the other collider towards this one
  Vector3 relativeVelocity;          // other's velocity minus this one's, just before the step
};
