#pragma once
#include <cmath>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

// A 2D affine map, p' = (a*x + c*y + tx, b*x + d*y + ty). The interface composes
// one per element, from its pivot-centred local space to screen pixels.
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static UiAffine Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static UiAffine Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static UiAffine Rotate(float degrees) {
    const float r = degrees * 3.14159265358979323846f / 180.0f;
    const float cs = Mathf::Cos(r), sn = Mathf::Sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }

  UiAffine operator*(const UiAffine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

  float determinant() const { return a * d - b * c; }
  // False (and the identity) for a map that collapses an axis (a zero scale).
  bool Inverse(UiAffine& out) const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f) {
      out = {};
      return false;
    }
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }

  // Length of the mapped unit axes: how many pixels one local unit spans.
  float scaleX() const { return std::sqrt(a * a + b * b); }
  float scaleY() const { return std::sqrt(c * c + d * d); }
  // Counter-clockwise rotation of the mapped x axis, degrees.
  float angle() const { return Mathf::Atan2(b, a) * 180.0f / 3.14159265358979323846f; }
  // A half turn maps both axes onto their opposites with no cross terms: rotated all the same.
  bool rotated() const {
    return std::fabs(b) + std::fabs(c) > 1e-5f * (std::fabs(a) + std::fabs(d)) || (a < 0 && d < 0);
  }

  // Axis-aligned bounds of a mapped rectangle.
  Rect Bounds(const Rect& r) const {
    const Vector2 p[4] = {Apply({r.x, r.y}), Apply({r.xMax(), r.y}), Apply({r.x, r.yMax()}),
                          Apply({r.xMax(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
      x0 = q.x < x0 ? q.x : x0;
      x1 = q.x > x1 ? q.x : x1;
      y0 = q.y < y0 ? q.y : y0;
      y1 = q.y > y1 ? q.y : y1;
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};
