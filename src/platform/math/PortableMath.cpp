#include "platform/math/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Only correctly rounded operations and exact ones (nearbyint, frexp, ldexp, fabs, copysign,
// fmod) are used below, and the build turns off the contraction of a * b + c into one fused
// step, so every machine computes the same roundings in the same order. The series are plain
// Taylor or arctanh series on small reduced arguments: fewer terms would do with tuned
// coefficients, but these are the ones anyone can check.

namespace PortableMath {
namespace {

constexpr double kPi = 3.141592653589793116;  // the double nearest pi
constexpr double kHalfPi = kPi / 2;
constexpr double kQuarterPi = kPi / 4;

double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// pi/2 in three parts: the first with its 27 low bits clear, so k times it is exact for the
// multiples of pi/2 a game meets, the second what remains of the double nearest pi/2, the
// third (pi/2 minus that double) beyond a double's reach.
const double kHalfPiA = FromBits(0x3FF921FB54442D18ull & ~((1ull << 27) - 1));
const double kHalfPiB = kHalfPi - kHalfPiA;
constexpr double kHalfPiC = 6.123233995736766036e-17;
constexpr double kTwoOverPi = 0.63661977236758134308;

// ln 2 in two parts, the first short enough that k times it is exact for any exponent of a
// double.
const double kLn2Hi = FromBits(0x3FE62E42FEE00000ull);
const double kLn2Lo = FromBits(0x3DEA39EF35793C76ull);
constexpr double kInvLn2 = 1.44269504088896338700;

// sin and cos of r in [-pi/4, pi/4]: Taylor to r^15 and r^16 (the first term left out is below
// 1e-16 of the result).
double SinSeries(double r) {
  const double s = r * r;
  return r +
         r * s *
             (-1.0 / 6 +
              s * (1.0 / 120 + s * (-1.0 / 5040 +
                                    s * (1.0 / 362880 + s * (-1.0 / 39916800 +
                                                             s * (1.0 / 6227020800 +
                                                                  s * (-1.0 / 1307674368000)))))));
}

double CosSeries(double r) {
  const double s = r * r;
  return 1.0 +
         s * (-0.5 + s * (1.0 / 24 +
                          s * (-1.0 / 720 +
                               s * (1.0 / 40320 + s * (-1.0 / 3628800 +
                                                       s * (1.0 / 479001600 +
                                                            s * (-1.0 / 87178291200 +
                                                                 s * (1.0 / 20922789888000))))))));
}

// x = k pi/2 + r with |r| <= pi/4 (a little more for huge x, where the result is still the
// same everywhere if no longer accurate); returns k mod 4.
int Reduce(double x, double& r) {
  const double k = std::nearbyint(x * kTwoOverPi);
  r = ((x - k * kHalfPiA) - k * kHalfPiB) - k * kHalfPiC;
  const double quadrant = std::fmod(k, 4.0);  // exact; in (-4, 4)
  return (static_cast<int>(quadrant) + 4) & 3;
}

// atan of a in [0, 1]: three halvings of the angle (atan a = 2 atan(a / (1 + sqrt(1 + a^2))))
// bring it under pi/32, where the series to a^15 is exact to a double.
double AtanUnit(double a) {
  for (int i = 0; i < 3; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
  const double s = a * a;
  const double series =
      a +
      a * s *
          (-1.0 / 3 +
           s * (1.0 / 5 + s * (-1.0 / 7 + s * (1.0 / 9 + s * (-1.0 / 11 +
                                                              s * (1.0 / 13 + s * (-1.0 / 15)))))));
  return 8.0 * series;
}

}  // namespace

void SinCos(double x, double& s, double& c) {
  if (!std::isfinite(x)) {
    s = c = x - x;  // NaN
    return;
  }
  if (x == 0) {  // keeps the sign of a zero
    s = x;
    c = 1.0;
    return;
  }
  double r;
  const int q = Reduce(x, r);
  const double sr = SinSeries(r), cr = CosSeries(r);
  switch (q) {
    case 0:
      s = sr, c = cr;
      break;
    case 1:
      s = cr, c = -sr;
      break;
    case 2:
      s = -sr, c = -cr;
      break;
    default:
      s = -cr, c = sr;
      break;
  }
}

double Sin(double x) {
  double s, c;
  SinCos(x, s, c);
  return s;
}

double Cos(double x) {
  double s, c;
  SinCos(x, s, c);
  return c;
}

double Tan(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;
  double r;
  const int q = Reduce(x, r);
  const double sr = SinSeries(r), cr = CosSeries(r);
  return (q & 1) ? -cr / sr : sr / cr;
}

double Atan(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  const double angle = std::isinf(a) ? kHalfPi
                       : a <= 1.0    ? AtanUnit(a)
                                     : kHalfPi - AtanUnit(1.0 / a);
  return std::copysign(angle, x);
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
  if (x == 0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0 ? kQuarterPi : 3 * kQuarterPi, y);
    return std::copysign(x > 0 ? 0.0 : kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double angle = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
  if (x < 0) angle = kPi - angle;
  return std::copysign(angle, y);
}

double Asin(double x) {
  if (!(std::fabs(x) <= 1.0)) return (x - x) / (x - x);  // NaN, also for NaN
  return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
  if (!(std::fabs(x) <= 1.0)) return (x - x) / (x - x);
  return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.8) return HUGE_VAL;
  if (x < -745.2) return 0.0;
  const double k = std::nearbyint(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  // Taylor to r^13: the first term left out is below 1e-17.
  const double p =
      1.0 +
      r * (1.0 +
           r * (1.0 / 2 +
                r * (1.0 / 6 +
                     r * (1.0 / 24 +
                          r * (1.0 / 120 +
                               r * (1.0 / 720 +
                                    r * (1.0 / 5040 +
                                         r * (1.0 / 40320 +
                                              r * (1.0 / 362880 +
                                                   r * (1.0 / 3628800 +
                                                        r * (1.0 / 39916800 +
                                                             r * (1.0 / 479001600 +
                                                                  r * (1.0 /
                                                                       6227020800)))))))))))));
  return std::ldexp(p, static_cast<int>(k));
}

double Log(double x) {
  if (std::isnan(x) || x < 0) return (x - x) / (x - x);
  if (x == 0) return -HUGE_VAL;
  if (std::isinf(x)) return x;
  int e;
  double m = std::frexp(x, &e);  // x = m 2^e, m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  // log m = 2 artanh f with f = (m - 1) / (m + 1), |f| < 0.172: the series to f^23.
  const double f = (m - 1.0) / (m + 1.0);
  const double s = f * f;
  const double series =
      1.0 + s * (1.0 / 3 +
                 s * (1.0 / 5 +
                      s * (1.0 / 7 +
                           s * (1.0 / 9 +
                                s * (1.0 / 11 +
                                     s * (1.0 / 13 +
                                          s * (1.0 / 15 +
                                               s * (1.0 / 17 +
                                                    s * (1.0 / 19 +
                                                         s * (1.0 / 21 + s * (1.0 / 23)))))))))));
  const double k = e;
  return k * kLn2Hi + (2.0 * f * series + k * kLn2Lo);
}

double Pow(double x, double y) {
  if (y == 0 || x == 1) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool integer = std::nearbyint(y) == y;
  const bool odd = integer && std::fmod(y, 2.0) != 0;
  if (std::isinf(y)) {
    const double a = std::fabs(x);
    if (a == 1) return 1.0;
    return (a > 1) == (y > 0) ? HUGE_VAL : 0.0;
  }
  if (x < 0 && !integer) return (x - x) / (x - x);
  const double a = std::fabs(x);
  double r;
  if (a == 0)
    r = y > 0 ? 0.0 : HUGE_VAL;
  else if (std::isinf(a))
    r = y > 0 ? HUGE_VAL : 0.0;
  else
    r = Exp(y * Log(a));
  return std::signbit(x) && odd ? -r : r;
}

double Cbrt(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const double a = std::fabs(x);
  double t = Exp(Log(a) / 3);
  t -= (t * t * t - a) / (3 * t * t);  // one Newton step takes it to a double's precision
  return std::copysign(t, x);
}

}  // namespace PortableMath
