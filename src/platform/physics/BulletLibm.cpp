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
  return PortableMath::Sin(x);
}
float cosf(float x) {
  return PortableMath::Cos(x);
}
void sincosf(float x, float* s, float* c) {
  PortableMath::SinCos(x, *s, *c);
}
float tanf(float x) {
  return PortableMath::Tan(x);
}
float atanf(float x) {
  return PortableMath::Atan(x);
}
float atan2f(float y, float x) {
  return PortableMath::Atan2(y, x);
}
float asinf(float x) {
  return PortableMath::Asin(x);
}
float acosf(float x) {
  return PortableMath::Acos(x);
}
float expf(float x) {
  return PortableMath::Exp(x);
}
float logf(float x) {
  return PortableMath::Log(x);
}
float powf(float x, float y) {
  return PortableMath::Pow(x, y);
}

}  // extern "C"

void KeepPortableLibm() {}
