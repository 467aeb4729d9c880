/*
 * Converts unit quaternions to and from Euler angles, axis and angle, matrices and direction
 * pairs, and interpolates between them. Euler and eulerAngles share one rotation order, and
 * LookRotation builds its axes as matrix columns for FromMatrix to convert. The Slerp calls and
 * RotateTowards all go through SlerpPath, whose Between does the work that doesn't depend on t and
 * whose At evaluates one t.
 */
#include "platform/math/Quaternion.h"

#include <cmath>

namespace {
// Brings an angle into [0, 360), so -90 becomes 270. A tiny negative whose sum rounds to 360 comes
// out as 0.
float WrapDegrees(float a) {
  a = Mathf::Repeat(a, 360.0f);
  return a >= 360.0f ? 0.0f : a;
}
}  // namespace

// Turns about z first, then x, then y. eulerAngles assumes this order, so change both together.
// Components hold half angles: (0, 90, 0) gives y = w = 0.7071.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * Mathf::kDeg2Rad * 0.5f, hy = yDeg * Mathf::kDeg2Rad * 0.5f,
              hz = zDeg * Mathf::kDeg2Rad * 0.5f;
  const Quaternion qx{Mathf::Sin(hx), 0, 0, Mathf::Cos(hx)};
  const Quaternion qy{0, Mathf::Sin(hy), 0, Mathf::Cos(hy)};
  const Quaternion qz{0, 0, Mathf::Sin(hz), Mathf::Cos(hz)};
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // An axis with no direction gives no rotation.
  if (n.sqrMagnitude() == 0.0f) return identity();
  const float h = degrees * Mathf::kDeg2Rad * 0.5f;
  const float s = Mathf::Sin(h);
  return {n.x * s, n.y * s, n.z * s, Mathf::Cos(h)};
}

// Columns are the rotated x, y and z axes, and TRS scales them as such. The formulas hold only for
// a unit quaternion. A quarter turn about y has yy = wy = 0.5, so m[0][2] = 1 and forward turns to
// +x.
void Quaternion::ToMatrix(float m[3][3]) const {
  const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x,
              wy = w * y, wz = w * z;
  m[0][0] = 1 - 2 * (yy + zz);
  m[0][1] = 2 * (xy - wz);
  m[0][2] = 2 * (xz + wy);
  m[1][0] = 2 * (xy + wz);
  m[1][1] = 1 - 2 * (xx + zz);
  m[1][2] = 2 * (yz - wx);
  m[2][0] = 2 * (xz - wy);
  m[2][1] = 2 * (yz + wx);
  m[2][2] = 1 - 2 * (xx + yy);
}

// Expects a pure rotation, without scale or mirroring. Each branch recovers one component from the
// diagonal and divides by s, four times that component; the choice of branch keeps s at 2 or more.
Quaternion Quaternion::FromMatrix(const float m[3][3]) {
  Quaternion q;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  // The trace is 4w² - 1, so a positive one means |w| is above 0.5.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    // A half turn about x has diagonal 1, -1, -1 and trace -1, where w is 0 and can't be the
    // divisor; here s = 4 and x = 1.
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return q.normalized();
}

// Inverts Euler, but x is recovered only within 90 degrees of level, so other inputs return as an
// equivalent triple: (100, 0, 0) reads back as (80, 180, 180).
Vector3 Quaternion::eulerAngles() const {
  // Built in double from the quaternion: float asin near +-90 degrees loses too much.
  const double qx = x, qy = y, qz = z, qw = w;
  const double m02 = 2 * (qx * qz + qw * qy), m22 = 1 - 2 * (qx * qx + qy * qy);
  const double m10 = 2 * (qx * qy + qw * qz), m11 = 1 - 2 * (qx * qx + qz * qz);
  const double m12 = 2 * (qy * qz - qw * qx), m20 = 2 * (qx * qz - qw * qy);
  const double m00 = 1 - 2 * (qy * qy + qz * qz);
  // m = Ry(b) Rx(a) Rz(c): m12 = -sin a, m02 = cos a sin b, m22 = cos a cos b,
  // m10 = cos a sin c, m11 = cos a cos c.
  const double cosA = std::sqrt(m10 * m10 + m11 * m11);
  const double a = PortableMath::Atan2(-m12, cosA);
  double b, c;
  // Below this both arguments of each atan2 are nearly zero, and the angles would be rounding
  // noise.
  if (cosA > 1e-6) {
    b = PortableMath::Atan2(m02, m22);
    c = PortableMath::Atan2(m10, m11);
  } else {
    // Gimbal lock: roll folds into yaw.
    b = PortableMath::Atan2(-m20, m00);
    // Only the combined turn is defined here, so yaw takes it all: (90, 30, 10) reads back as
    // about (90, 20, 0).
    c = 0.0;
  }
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(static_cast<float>(a * kToDeg)), WrapDegrees(static_cast<float>(b * kToDeg)),
          WrapDegrees(static_cast<float>(c * kToDeg))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 zAxis = forward.normalized();
  if (zAxis.sqrMagnitude() == 0.0f) return identity();
  // up need not be unit or perpendicular to forward; it only picks the side, and yAxis is
  // recomputed below.
  Vector3 xAxis = Vector3::Cross(up, zAxis).normalized();
  if (xAxis.sqrMagnitude() == 0.0f) {
    // Forward parallel to up: any perpendicular right axis will do; keep it stable.
    xAxis = Vector3::Cross(std::fabs(zAxis.y) < 0.99f ? Vector3::up() : Vector3::forward(), zAxis)
                .normalized();
    if (xAxis.sqrMagnitude() == 0.0f) xAxis = Vector3::right();
  }
  const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
  const float m[3][3] = {
      {xAxis.x, yAxis.x, zAxis.x}, {xAxis.y, yAxis.y, zAxis.y}, {xAxis.z, yAxis.z, zAxis.z}};
  return FromMatrix(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 f = from.normalized(), t = to.normalized();
  if (f.sqrMagnitude() == 0 || t.sqrMagnitude() == 0) return identity();
  const float d = Vector3::Dot(f, t);
  if (d > 0.999999f) return identity();
  // For opposite directions the cross product and 1 + d both vanish, so any perpendicular axis
  // serves for the half turn. The second try covers f lying along right.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), f);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(f, t);
  // The cross product has length sin of the angle and d is its cosine, so normalising gives the
  // half-angle quaternion without trigonometry. From x to y this is (0, 0, 1, 1), a quarter turn
  // about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// The dot product is the cosine of half the angle, and its sign is dropped because q and -q are
// the same rotation. Angles under about 0.16 degrees return exactly 0, which RotateTowards tests
// for.
float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::fabs(Dot(a, b));
  if (d > 0.999999f) return 0.0f;
  return 2.0f * Mathf::Acos(std::fmin(d, 1.0f)) * Mathf::kRad2Deg;
}

Quaternion::SlerpPath Quaternion::SlerpPath::Between(Quaternion a, Quaternion b) {
  SlerpPath p;
  float d = Dot(a, b);
  // Negating b keeps its rotation but takes the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  p.from = a;
  p.to = b;
  // Near 1 the sine used as divisor gets too small, so At blends linearly and never reads theta or
  // sinTheta.
  p.straight = d > 0.9995f;
  if (!p.straight) {
    p.theta = Mathf::Acos(d);
    p.sinTheta = Mathf::Sin(p.theta);
  }
  return p;
}

Quaternion Quaternion::SlerpPath::At(float t) const {
  const Quaternion& a = from;
  const Quaternion& b = to;
  if (straight) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  // The weights give constant angular speed; t outside 0..1 extrapolates.
  const float wa = Mathf::Sin((1 - t) * theta) / sinTheta, wb = Mathf::Sin(t * theta) / sinTheta;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  return SlerpPath::Between(a, b).At(t);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Blends along the chord and normalises: the same arc as Slerp, without its constant speed.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents overshoot.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}
