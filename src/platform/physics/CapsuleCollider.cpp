/*
 * Computes the capsule's world radius and straight half length, and the turn that lays it along
 * its axis.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

Vector3 CapsuleCollider::WorldDimensions(Vector3 absScale) const {
  const int axis = std::clamp(direction.get(), 0, 2);
  const float along = absScale[axis];
  const float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
  const float r = std::fabs(radius) * across;
  // Height 2 and radius 0.5 at scale 1 leave 0.5. A height below the diameter leaves 0, which is a
  // sphere.
  const float halfStraight = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
  return {r, halfStraight, 0};
}

Quaternion CapsuleCollider::AxisRotation() const {
  // The shape is built along y; turn y onto the chosen axis.
  switch (direction) {
    case kAxisX:
      return Quaternion::AngleAxis(-90.0f, Vector3::forward());
    case kAxisZ:
      return Quaternion::AngleAxis(90.0f, Vector3::right());
    default:
      return Quaternion::identity();
  }
}
