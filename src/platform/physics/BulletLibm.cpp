// Bullet calls the C library's float functions (sinf in every body's integration, atan2f and
// acosf in the joints, powf in the damping, sincosf where its compiler paired a sin with a
// cos). glibc and musl, the browser build's C library, round these differently, so the same
// step gave other bits natively and in the browser. Defined here, in the program, they take
// the place of the C library's for Bullet too: natively the dynamic linker binds Debian's
// libbullet to the program's definitions before libm's, and in the browser the linker takes
// these before the C library's archive. fmodf and sqrtf are exact everywhere and stay.
//
// <cmath> is not included: it declares the same names with its own exception specifications.
#include "platform/math/PortableMath.h"
#include "platform/physics/BulletLibmInternal.h"

extern "C" {

float sinf(float x) {
  return static_cast<float>(PortableMath::Sin(x));
}
float cosf(float x) {
  return static_cast<float>(PortableMath::Cos(x));
}
void sincosf(float x, float* s, float* c) {
  double sd, cd;
  PortableMath::SinCos(x, sd, cd);
  *s = static_cast<float>(sd);
  *c = static_cast<float>(cd);
}
float tanf(float x) {
  return static_cast<float>(PortableMath::Tan(x));
}
float atanf(float x) {
  return static_cast<float>(PortableMath::Atan(x));
}
float atan2f(float y, float x) {
  return static_cast<float>(PortableMath::Atan2(y, x));
}
float asinf(float x) {
  return static_cast<float>(PortableMath::Asin(x));
}
float acosf(float x) {
  return static_cast<float>(PortableMath::Acos(x));
}
float expf(float x) {
  return static_cast<float>(PortableMath::Exp(x));
}
float logf(float x) {
  return static_cast<float>(PortableMath::Log(x));
}
float powf(float x, float y) {
  return static_cast<float>(PortableMath::Pow(x, y));
}

}  // extern "C"

void KeepPortableLibm() {}
