#pragma once
#include "platform/physics/Collider.h"

// The radius scales with the largest axis of the world scale.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  Setting<float> radius{this, 0.5f};

 protected:
  Vector3 WorldDimensions(Vector3 absScale) const override;
};
