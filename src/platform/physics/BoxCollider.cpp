#include "platform/physics/BoxCollider.h"

#include <cmath>

Vector3 BoxCollider::WorldDimensions(Vector3 absScale) const {
  return {std::fabs(size.x) * absScale.x * 0.5f, std::fabs(size.y) * absScale.y * 0.5f,
          std::fabs(size.z) * absScale.z * 0.5f};
}
