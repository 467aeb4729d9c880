#pragma once
#include "platform/physics/Collider.h"

// A capsule along one local axis. `height` is the full length including both caps;
// the radius scales with the larger of the two other axes of the world scale.
class CapsuleCollider : public Collider {
 public:
  enum Axis { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

  CapsuleCollider() : Collider(Shape::Capsule) {}
  Setting<float> radius{this, 0.5f};
  Setting<float> height{this, 2.0f};
  Setting<int> direction{this, kAxisY};

 protected:
  Vector3 WorldDimensions(Vector3 absScale) const override;
  Quaternion AxisRotation() const override;
};
