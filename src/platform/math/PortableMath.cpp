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

// sin and cos of r in [-pi/4, pi/4], Taylor's series. Fine: to r^15 and r^16, the first term
// left out below 1e-16 of the result, for the double functions. Coarse: to r^11 and r^12,
// good to 1e-11, which is all a float result needs and a third less work.
template <bool Fine>
double SinSeries(double r) {
  const double s = r * r;
  double p = -1.0 / 39916800;
  if constexpr (Fine) p = -1.0 / 39916800 + s * (1.0 / 6227020800 + s * (-1.0 / 1307674368000));
  return r + r * s * (-1.0 / 6 + s * (1.0 / 120 + s * (-1.0 / 5040 + s * (1.0 / 362880 + s * p))));
}

template <bool Fine>
double CosSeries(double r) {
  const double s = r * r;
  double p = 1.0 / 479001600;
  if constexpr (Fine) p = 1.0 / 479001600 + s * (-1.0 / 87178291200 + s * (1.0 / 20922789888000));
  return 1.0 + s * (-0.5 + s * (1.0 / 24 + s * (-1.0 / 720 +
                                                s * (1.0 / 40320 + s * (-1.0 / 3628800 + s * p)))));
}

// v rounded to the nearest integer, ties to even, for |v| < 2^51: adding 1.5 * 2^52 leaves no
// bits below the units, and taking it off again is exact. Plain arithmetic, so it costs no
// call (nearbyint is one on an x86-64 without SSE4.1) and rounds alike everywhere.
constexpr double kShifter = 6755399441055744.0;
constexpr double kShiftable = 2251799813685248.0;  // 2^51
double RoundNearest(double v) {
  return std::fabs(v) < kShiftable ? (v + kShifter) - kShifter : std::nearbyint(v);
}

// 2^k for the exponents of normal doubles, built from its bits.
double TwoTo(int k) {
  return FromBits(static_cast<uint64_t>(k + 1023) << 52);
}

// x = k pi/2 + r with |r| <= pi/4 (a little more for huge x, where the result is still the
// same everywhere if no longer accurate); returns k mod 4.
int Reduce(double x, double& r) {
  const double k = RoundNearest(x * kTwoOverPi);
  r = ((x - k * kHalfPiA) - k * kHalfPiB) - k * kHalfPiC;
  if (std::fabs(k) < kShiftable) return static_cast<int>(static_cast<int64_t>(k) & 3);
  return (static_cast<int>(std::fmod(k, 4.0)) + 4) & 3;  // exact; in (-4, 4)
}

// atan of a in [0, 1]: halvings of the angle (atan a = 2 atan(a / (1 + sqrt(1 + a^2)))) bring
// it under pi/32 (three, fine) or pi/16 (two, coarse), where the series to a^15 is good to a
// double or to 1e-12.
template <bool Fine>
double AtanUnit(double a) {
  constexpr int kHalvings = Fine ? 3 : 2;
  for (int i = 0; i < kHalvings; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
  const double s = a * a;
  const double series =
      a +
      a * s *
          (-1.0 / 3 +
           s * (1.0 / 5 + s * (-1.0 / 7 + s * (1.0 / 9 + s * (-1.0 / 11 +
                                                              s * (1.0 / 13 + s * (-1.0 / 15)))))));
  return (1 << kHalvings) * series;
}

template <bool Fine>
void SinCosOf(double x, double& s, double& c) {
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
  const double sr = SinSeries<Fine>(r), cr = CosSeries<Fine>(r);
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

template <bool Fine>
double SinOf(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;
  double r;
  const int q = Reduce(x, r);
  // Only the series the quadrant needs.
  switch (q) {
    case 0:
      return SinSeries<Fine>(r);
    case 1:
      return CosSeries<Fine>(r);
    case 2:
      return -SinSeries<Fine>(r);
    default:
      return -CosSeries<Fine>(r);
  }
}

template <bool Fine>
double CosOf(double x) {
  if (!std::isfinite(x)) return x - x;
  double r;
  const int q = Reduce(x, r);
  switch (q) {
    case 0:
      return CosSeries<Fine>(r);
    case 1:
      return -SinSeries<Fine>(r);
    case 2:
      return -CosSeries<Fine>(r);
    default:
      return SinSeries<Fine>(r);
  }
}

template <bool Fine>
double TanOf(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;
  double r;
  const int q = Reduce(x, r);
  const double sr = SinSeries<Fine>(r), cr = CosSeries<Fine>(r);
  return (q & 1) ? -cr / sr : sr / cr;
}

template <bool Fine>
double AtanOf(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  const double angle = std::isinf(a) ? kHalfPi
                       : a <= 1.0    ? AtanUnit<Fine>(a)
                                     : kHalfPi - AtanUnit<Fine>(1.0 / a);
  return std::copysign(angle, x);
}

template <bool Fine>
double Atan2Of(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
  if (x == 0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0 ? kQuarterPi : 3 * kQuarterPi, y);
    return std::copysign(x > 0 ? 0.0 : kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double angle = ay <= ax ? AtanUnit<Fine>(ay / ax) : kHalfPi - AtanUnit<Fine>(ax / ay);
  if (x < 0) angle = kPi - angle;
  return std::copysign(angle, y);
}

template <bool Fine>
double AsinOf(double x) {
  if (!(std::fabs(x) <= 1.0)) return (x - x) / (x - x);  // NaN, also for NaN
  return Atan2Of<Fine>(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

template <bool Fine>
double AcosOf(double x) {
  if (!(std::fabs(x) <= 1.0)) return (x - x) / (x - x);
  return Atan2Of<Fine>(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

template <bool Fine>
double ExpOf(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.8) return HUGE_VAL;
  if (x < -745.2) return 0.0;
  const double k = RoundNearest(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  // Taylor to r^13 (fine: the first term left out is below 1e-17) or to r^10 (coarse: 2e-13).
  double tail = 1.0 / 3628800;
  if constexpr (Fine)
    tail = 1.0 / 3628800 + r * (1.0 / 39916800 + r * (1.0 / 479001600 + r * (1.0 / 6227020800)));
  const double p =
      1.0 +
      r * (1.0 +
           r * (1.0 / 2 +
                r * (1.0 / 6 +
                     r * (1.0 / 24 +
                          r * (1.0 / 120 +
                               r * (1.0 / 720 +
                                    r * (1.0 / 5040 +
                                         r * (1.0 / 40320 + r * (1.0 / 362880 + r * tail)))))))));
  const int e = static_cast<int>(k);
  // In two steps at the ends of the range, where 2^k alone is not a normal double.
  if (e > 1023) return p * TwoTo(1023) * TwoTo(e - 1023);
  if (e < -1022) return p * TwoTo(e + 1022) * TwoTo(-1022);
  return p * TwoTo(e);
}

template <bool Fine>
double LogOf(double x) {
  if (std::isnan(x) || x < 0) return (x - x) / (x - x);
  if (x == 0) return -HUGE_VAL;
  if (std::isinf(x)) return x;
  // x = m 2^e, m in [0.5, 1): from the bits for a normal x (frexp is a call), else frexp.
  int e;
  double m;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased != 0) {
    e = biased - 1022;
    m = FromBits((bits & 0x800FFFFFFFFFFFFFull) | (1022ull << 52));
  } else {
    m = std::frexp(x, &e);
  }
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  // log m = 2 artanh f with f = (m - 1) / (m + 1), |f| < 0.172: the series to f^23 (fine) or
  // f^13 (coarse, good to 1e-12).
  const double f = (m - 1.0) / (m + 1.0);
  const double s = f * f;
  double tail = 1.0 / 13;
  if constexpr (Fine)
    tail = 1.0 / 13 +
           s * (1.0 / 15 + s * (1.0 / 17 + s * (1.0 / 19 + s * (1.0 / 21 + s * (1.0 / 23)))));
  const double series =
      1.0 +
      s * (1.0 / 3 + s * (1.0 / 5 + s * (1.0 / 7 + s * (1.0 / 9 + s * (1.0 / 11 + s * tail)))));
  const double k = e;
  return k * kLn2Hi + (2.0 * f * series + k * kLn2Lo);
}

template <bool Fine>
double PowOf(double x, double y) {
  if (y == 0 || x == 1) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool integer = RoundNearest(y) == y;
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
    r = ExpOf<Fine>(y * LogOf<Fine>(a));
  return std::signbit(x) && odd ? -r : r;
}

template <bool Fine>
double CbrtOf(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const double a = std::fabs(x);
  double t = ExpOf<Fine>(LogOf<Fine>(a) / 3);
  t -= (t * t * t - a) / (3 * t * t);  // one Newton step takes it to a double's precision
  return std::copysign(t, x);
}

}  // namespace

void SinCos(double x, double& s, double& c) {
  SinCosOf<true>(x, s, c);
}
double Sin(double x) {
  return SinOf<true>(x);
}
double Cos(double x) {
  return CosOf<true>(x);
}
double Tan(double x) {
  return TanOf<true>(x);
}
double Atan(double x) {
  return AtanOf<true>(x);
}
double Atan2(double y, double x) {
  return Atan2Of<true>(y, x);
}
double Asin(double x) {
  return AsinOf<true>(x);
}
double Acos(double x) {
  return AcosOf<true>(x);
}
double Exp(double x) {
  return ExpOf<true>(x);
}
double Log(double x) {
  return LogOf<true>(x);
}
double Pow(double x, double y) {
  return PowOf<true>(x, y);
}
double Cbrt(double x) {
  return CbrtOf<true>(x);
}

// The float versions round once, from a double good to far more than a float holds.
void SinCos(float x, float& s, float& c) {
  double sd, cd;
  SinCosOf<false>(x, sd, cd);
  s = static_cast<float>(sd);
  c = static_cast<float>(cd);
}
float Sin(float x) {
  return static_cast<float>(SinOf<false>(x));
}
float Cos(float x) {
  return static_cast<float>(CosOf<false>(x));
}
float Tan(float x) {
  return static_cast<float>(TanOf<false>(x));
}
float Atan(float x) {
  return static_cast<float>(AtanOf<false>(x));
}
float Atan2(float y, float x) {
  return static_cast<float>(Atan2Of<false>(y, x));
}
float Asin(float x) {
  return static_cast<float>(AsinOf<false>(x));
}
float Acos(float x) {
  return static_cast<float>(AcosOf<false>(x));
}
float Exp(float x) {
  return static_cast<float>(ExpOf<false>(x));
}
float Log(float x) {
  return static_cast<float>(LogOf<false>(x));
}
float Pow(float x, float y) {
  return static_cast<float>(PowOf<false>(x, y));
}
float Cbrt(float x) {
  return static_cast<float>(CbrtOf<false>(x));
}

}  // namespace PortableMath
