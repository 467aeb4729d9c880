/*
 * Turns the box's full local size into world half extents, ignoring the size's sign.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

Vector3 BoxCollider::WorldDimensions(Vector3 absScale) const {
  const Vector3& s = size.get();
  return {std::fabs(s.x) * absScale.x * 0.5f, std::fabs(s.y) * absScale.y * 0.5f,
          std::fabs(s.z) * absScale.z * 0.5f};
}
