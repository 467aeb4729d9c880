/*
 * Packs the sphere's world radius into x and leaves y and z zero.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

Vector3 SphereCollider::WorldDimensions(Vector3 absScale) const {
  const float s = std::max({absScale.x, absScale.y, absScale.z});
  return {std::fabs(radius) * s, 0, 0};
}
