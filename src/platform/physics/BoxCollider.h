#pragma once
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Setting<Vector3> size{this, Vector3::one()};  // full size in the transform's local space

 protected:
  Vector3 WorldDimensions(Vector3 absScale) const override;
};
