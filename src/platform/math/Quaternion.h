#pragma once
#include <cmath>

#include "platform/math/Vector3.h"

// Unit quaternion. Euler angles are degrees applied z first, then x, then y
// (q = qy * qx * qz); read back, each angle lies in [0, 360).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // z along forward, x = normalise(cross(up, z)), y = cross(z, x); zero forward gives identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // 2·arccos(min(|dot|, 1)) in degrees, exactly 0 once |dot| exceeds 0.999999.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped to [0, 1]
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // The part of a slerp that depends on its ends alone, for a path walked many times.
  struct SlerpPath;
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);  // normalised, t clamped
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion FromMatrix(const float m[3][3]);

  Vector3 eulerAngles() const;
  // Inline: every bone written and every world rotation brought up to date calls it, and out of
  // line its result makes a trip through the stack.
  Quaternion normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
  }
  void ToMatrix(float m[3][3]) const;

  Quaternion operator*(Quaternion b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q×v) + 2 q×(q×v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

// A clip's way between two keys: At(t) gives the same bits as SlerpUnclamped(a, b, t), without
// its arc cosine and one of its sines.
struct Quaternion::SlerpPath {
  Quaternion from, to;   // `to` on the same side of the 4-sphere as `from`
  bool straight = true;  // ends this close are blended linearly
  float theta = 0, sinTheta = 0;
  static SlerpPath Between(Quaternion a, Quaternion b);
  Quaternion At(float t) const;
};
