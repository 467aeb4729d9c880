#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Shape = Collider::Shape;

// Spheres and capsules are a segment swept by a radius (a sphere's segment is a point).
struct Swept {
  Vector3 p, q;
  float radius;
};

Swept SweptOf(const ShapeOverlap::Volume& v) {
  // A sphere's rotation turns nothing: most trigger volumes are spheres.
  if (v.shape != Shape::Capsule) return {v.position, v.position, v.dims.x};
  const Vector3 axis = v.rotation * Vector3::up() * v.dims.y;
  return {v.position - axis, v.position + axis, v.dims.x};
}

// Squared distance from a segment to a box (in the box's frame): the distance to a convex set
// along a line is convex, so a golden-section search finds its minimum.
float SegmentBoxSqr(Vector3 p, Vector3 q, Vector3 h) {
  // This ratio squared equals one minus itself, so each narrowing reuses one inner sample and
  // measures only one new one. From 0..1 the samples are 0.382 and 0.618; if the first is nearer,
  // the range becomes 0..0.618 with samples 0.236 and 0.382.
  constexpr float kRatio = 0.6180340f;
  float lo = 0, hi = 1;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = ShapeOverlap::PointBoxSqr(p + (q - p) * x1, h);
  float f2 = ShapeOverlap::PointBoxSqr(p + (q - p) * x2, h);
  // A zero means the segment enters the box, and nothing can be nearer. Otherwise 30 rounds shrink
  // the range to under a millionth of the segment.
  for (int i = 0; i < 30 && f1 > 0 && f2 > 0; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = ShapeOverlap::PointBoxSqr(p + (q - p) * x1, h);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = ShapeOverlap::PointBoxSqr(p + (q - p) * x2, h);
    }
  }
  // The inner samples never land exactly on the ends, so both ends are measured as well.
  return std::min({f1, f2, ShapeOverlap::PointBoxSqr(p, h), ShapeOverlap::PointBoxSqr(q, h)});
}

bool BoxSwept(const ShapeOverlap::Volume& box, const Swept& s) {
  const Quaternion inv = Quaternion::Inverse(box.rotation);
  const Vector3 p = inv * (s.p - box.position), q = inv * (s.q - box.position);
  // Spheres, and segments shorter than about 1e-6, need just one point test.
  const float d2 = (p - q).sqrMagnitude() < 1e-12f ? ShapeOverlap::PointBoxSqr(p, box.dims)
                                                   : SegmentBoxSqr(p, q, box.dims);
  return d2 <= s.radius * s.radius;
}

// Separating axes: three face normals of each box and the nine edge crossings.
bool BoxBox(const ShapeOverlap::Volume& a, const ShapeOverlap::Volume& b) {
  const Vector3 ax[3] = {a.rotation * Vector3::right(), a.rotation * Vector3::up(),
                         a.rotation * Vector3::forward()};
  const Vector3 bx[3] = {b.rotation * Vector3::right(), b.rotation * Vector3::up(),
                         b.rotation * Vector3::forward()};
  const Vector3 d = b.position - a.position;
  auto separated = [&](Vector3 axis) {
    if (axis.sqrMagnitude() < 1e-10f) return false;  // parallel edges: covered by the faces
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += a.dims[i] * std::fabs(Vector3::Dot(ax[i], axis));
      rb += b.dims[i] * std::fabs(Vector3::Dot(bx[i], axis));
    }
    // The axis need not be unit length, because both sides grow with it. Two upright cubes with
    // half size 0.5 and centres 1.2 apart along x are separated, as 1.2 > 0.5 + 0.5; at 1.0 they
    // touch and are not.
    return std::fabs(Vector3::Dot(d, axis)) > ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(ax[i]) || separated(bx[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(Vector3::Cross(ax[i], bx[j]))) return false;
  return true;
}

}  // namespace

// Adds up, axis by axis, how far the point lies beyond the box, and gives 0 inside or on the
// surface. For p (3, 1, 0) and h (1, 1, 1) only x sticks out, by 2, so the result is 4.
float ShapeOverlap::PointBoxSqr(Vector3 p, Vector3 h) {
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    const float excess = std::fabs(p[i]) - h[i];
    if (excess > 0) d2 += excess * excess;
  }
  return d2;
}

float ShapeOverlap::SegmentSegmentSqr(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  // The closest points of two segments, as in Ericson's Real-Time Collision Detection.
  constexpr float kEps = 1e-12f;
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.sqrMagnitude();
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Vector3::Dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Vector3::Dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t is found from it.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      // This is the best t for the chosen s. If it falls off the second segment it is pinned to
      // that end, and s has to be worked out again for that end point.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

bool ShapeOverlap::Test(const Volume& a, const Volume& b) {
  const bool boxA = a.shape == Shape::Box, boxB = b.shape == Shape::Box;
  if (boxA && boxB) return BoxBox(a, b);
  if (boxA) return BoxSwept(a, SweptOf(b));
  if (boxB) return BoxSwept(b, SweptOf(a));
  const Swept sa = SweptOf(a), sb = SweptOf(b);
  // Two swept shapes meet when their segments come within the sum of their radii.
  const float r = sa.radius + sb.radius;
  return SegmentSegmentSqr(sa.p, sa.q, sb.p, sb.q) <= r * r;
}
