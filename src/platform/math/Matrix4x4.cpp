/*
 * Builds 4x4 transforms and applies them to points and directions held as column vectors. In a
 * product the right-hand matrix acts first, so a chain reads projection * view * model. A fresh
 * Matrix4x4 is the identity, and TRS, Orthographic and the singular case of Inverse rely on that
 * for the cells they don't write. View inverts a TRS pose and flips z, which gives Perspective the
 * negative depths it expects in front of the camera.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>

// Equals translate * rotate * scale: each rotation column is multiplied by one scale component, so
// a point is scaled in local axes, then rotated, then moved.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  float rm[3][3];
  r.ToMatrix(rm);
  Matrix4x4 o;
  for (int row = 0; row < 3; ++row) {
    o.At(row, 0) = rm[row][0] * s.x;
    o.At(row, 1) = rm[row][1] * s.y;
    o.At(row, 2) = rm[row][2] * s.z;
  }
  o.At(0, 3) = t.x;
  o.At(1, 3) = t.y;
  o.At(2, 3) = t.z;
  return o;
}

// f is the cotangent of half the vertical angle, so 90 degrees gives 1. Depth maps z = -zNear to
// -1 and z = -zFar to +1: with 1 and 3 the cells are -2 and -3, and z = -3 gives 3 over w = 3.
// zNear must differ from zFar, and aspect must not be 0.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  const float f = 1.0f / Mathf::Tan(fovYDeg * Mathf::kDeg2Rad * 0.5f);
  Matrix4x4 o;
  // The default 1 at (3, 3) would otherwise be added to w and spoil the divide by depth.
  for (float& v : o.m) v = 0;
  o.At(0, 0) = f / aspect;
  o.At(1, 1) = f;
  o.At(2, 2) = (zFar + zNear) / (zNear - zFar);
  o.At(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  // Makes w = -z, the positive distance in front of the camera.
  o.At(3, 2) = -1;
  return o;
}

Matrix4x4 Matrix4x4::Orthographic(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o;
  o.At(0, 0) = 2 / (r - l);
  o.At(1, 1) = 2 / (t - b);
  o.At(2, 2) = -2 / (f - n);
  o.At(0, 3) = -(r + l) / (r - l);
  o.At(1, 3) = -(t + b) / (t - b);
  o.At(2, 3) = -(f + n) / (f - n);
  return o;
}

Matrix4x4 Matrix4x4::View(Vector3 position, Quaternion rotation) {
  // Inverse of the camera pose, then mirror z so the camera looks down -z in GL terms.
  Matrix4x4 inv = TRS(position, rotation, Vector3::one()).Inverse();
  // Negating the whole row, translation included, flips the resulting z: a point 5 units ahead of
  // the camera comes out at -5.
  for (int c = 0; c < 4; ++c) inv.At(2, c) = -inv.At(2, c);
  return inv;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
  Matrix4x4 o;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(r, k) * b.At(k, c);
      o.At(r, c) = s;
    }
  return o;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
  float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
  float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
  float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  // A w this close to zero, as for a point in the camera's own plane, becomes 1e-12, so the divide
  // gives huge coordinates rather than a division by zero.
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {x / w, y / w, z / w};
}

// Ignores the bottom row, so it agrees with MultiplyPoint only where that row is 0, 0, 0, 1, as in
// TRS and View but not Perspective.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Leaves out the translation column, as directions have no position. Scale still applies, so a
// unit vector may not stay unit.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Transposed() const {
  Matrix4x4 o;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) o.At(r, c) = At(c, r);
  return o;
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Cofactor expansion; the matrices here are small and well conditioned.
  const float* a = m;
  // Holds the adjugate (the transposed cofactors) in the same column-major order as m; dividing it
  // by the determinant gives the inverse.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Column 0 of the matrix times row 0 of the adjugate, which reuses cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 o;
  // A singular matrix, such as one with a zero scale, yields the identity. The limit is absolute:
  // a uniform scale of 1e-7 has determinant 1e-21 and counts as singular.
  if (std::fabs(det) < 1e-20f) return o;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) o.m[i] = inv[i] * det;
  return o;
}
