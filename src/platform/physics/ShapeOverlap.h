#pragma once
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

// Exact overlap tests between our three shapes, for trigger volumes: cheaper than a contact
// manifold when all we need to know is whether two volumes meet. Touching counts.
class ShapeOverlap {
 public:
  // A shape in the world: its kind, its world dimensions as Collider::WorldDimensions gives
  // them, and the pose of its centre (main axis along the rotated y).
  struct Volume {
    Collider::Shape shape;
    Vector3 dims;
    Vector3 position;
    Quaternion rotation;
  };

  static bool Test(const Volume& a, const Volume& b);

  // Squared distance between segments p1-q1 and p2-q2.
  static float SegmentSegmentSqr(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
  // Squared distance from a point to a box centred at the origin with half extents h.
  static float PointBoxSqr(Vector3 p, Vector3 h);
};
