#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/PortableMath.h"

namespace {

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Distance in representable floats (0 for equal, 1 for neighbours).
int64_t UlpDistance(float a, float b) {
  auto key = [](float v) {
    const int64_t bits = Bits(v);
    return bits & 0x80000000 ? 0x80000000 - bits : bits;  // monotone over the sign
  };
  return std::llabs(key(a) - key(b));
}

struct Function {
  const char* name;
  std::function<float(float)> portable;
  std::function<double(double)> reference;  // the C library in double: far finer than a float
  float from, to;
};

// Every float function within one unit in the last place of the exact value over the range the
// game uses, sampled densely (the reference is the C library in double, which is good to well
// under that). A wrong coefficient or a slip in the range reduction shows here by far more.
TEST(PortableMath, FloatFunctionsAreWithinAnUlpOfTheTrueValue) {
  const Function functions[] = {
      {"sin", Mathf::Sin, [](double x) { return std::sin(x); }, -2000, 2000},
      {"cos", Mathf::Cos, [](double x) { return std::cos(x); }, -2000, 2000},
      {"tan", Mathf::Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
      {"atan", Mathf::Atan, [](double x) { return std::atan(x); }, -1e4f, 1e4f},
      {"asin", Mathf::Asin, [](double x) { return std::asin(x); }, -1, 1},
      {"acos", Mathf::Acos, [](double x) { return std::acos(x); }, -1, 1},
      {"exp", Mathf::Exp, [](double x) { return std::exp(x); }, -100, 88},
      {"log", Mathf::Log, [](double x) { return std::log(x); }, 1e-30f, 1e30f},
      {"cbrt", Mathf::Cbrt, [](double x) { return std::cbrt(x); }, -1e6f, 1e6f},
  };
  constexpr int kSamples = 200000;
  for (const Function& f : functions) {
    int64_t worst = 0;
    float worstAt = 0;
    for (int i = 0; i <= kSamples; ++i) {
      // Log spacing for log's range, even spacing elsewhere.
      const double t = static_cast<double>(i) / kSamples;
      const float x = f.name == std::string("log")
                          ? static_cast<float>(f.from * std::pow(f.to / f.from, t))
                          : static_cast<float>(f.from + (f.to - f.from) * t);
      const int64_t d = UlpDistance(f.portable(x), static_cast<float>(f.reference(x)));
      if (d > worst) worst = d, worstAt = x;
    }
    EXPECT_LE(worst, 1) << f.name << " is " << worst << " ulp off at " << worstAt;
  }
  // atan2 over the whole circle and pow over the bases and exponents the game's damping uses.
  int64_t worstAtan2 = 0, worstPow = 0;
  for (int i = 0; i < 720; ++i)
    for (float r : {1e-3f, 0.7f, 1.0f, 350.0f}) {
      const float a = static_cast<float>(i) * 0.5f * Mathf::kDeg2Rad;
      const float y = r * std::sin(a), x = r * std::cos(a);
      worstAtan2 = std::max(worstAtan2, UlpDistance(Mathf::Atan2(y, x),
                                                    static_cast<float>(std::atan2(double{y}, x))));
    }
  for (float base = 0.01f; base < 4; base *= 1.07f)
    for (float e = -70; e < 70; e += 0.93f)
      worstPow = std::max(worstPow, UlpDistance(Mathf::Pow(base, e),
                                                static_cast<float>(std::pow(double{base}, e))));
  EXPECT_LE(worstAtan2, 1);
  EXPECT_LE(worstPow, 1);
}

// The double versions, used where the game computes in double (Euler angles), to about a
// double's precision.
TEST(PortableMath, DoubleFunctionsKeepADoublesPrecision) {
  for (double x = -30; x < 30; x += 0.0137) {
    EXPECT_NEAR(PortableMath::Sin(x), std::sin(x), 4e-16 * std::fmax(1, std::fabs(x))) << x;
    EXPECT_NEAR(PortableMath::Cos(x), std::cos(x), 4e-16 * std::fmax(1, std::fabs(x))) << x;
    EXPECT_NEAR(PortableMath::Atan2(x, 1.3), std::atan2(x, 1.3), 5e-16) << x;
    EXPECT_NEAR(PortableMath::Exp(x) / std::exp(x), 1.0, 5e-16) << x;
  }
}

// C's answers where the game can meet an edge: zeros keep their sign, the quadrants of atan2,
// infinities and NaN go where C sends them.
TEST(PortableMath, SpecialValuesFollowC) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float pi = Mathf::kPi;
  struct Case {
    const char* what;
    float got, want;
  };
  const Case cases[] = {
      {"sin(-0)", Mathf::Sin(-0.0f), -0.0f},
      {"tan(-0)", Mathf::Tan(-0.0f), -0.0f},
      {"cos(0)", Mathf::Cos(0.0f), 1.0f},
      {"atan2(+0, +0)", Mathf::Atan2(0.0f, 0.0f), 0.0f},
      {"atan2(-0, +0)", Mathf::Atan2(-0.0f, 0.0f), -0.0f},
      {"atan2(+0, -0)", Mathf::Atan2(0.0f, -0.0f), pi},
      {"atan2(-0, -1)", Mathf::Atan2(-0.0f, -1.0f), -pi},
      {"atan2(1, 0)", Mathf::Atan2(1.0f, 0.0f), pi / 2},
      {"atan2(-1, 0)", Mathf::Atan2(-1.0f, 0.0f), -pi / 2},
      {"atan2(1, -inf)", Mathf::Atan2(1.0f, -inf), pi},
      {"atan2(inf, inf)", Mathf::Atan2(inf, inf), pi / 4},
      {"atan2(-inf, -inf)", Mathf::Atan2(-inf, -inf), -3 * pi / 4},
      {"atan(inf)", Mathf::Atan(inf), pi / 2},
      {"acos(1)", Mathf::Acos(1.0f), 0.0f},
      {"acos(-1)", Mathf::Acos(-1.0f), pi},
      {"asin(-1)", Mathf::Asin(-1.0f), -pi / 2},
      {"exp(0)", Mathf::Exp(0.0f), 1.0f},
      {"exp(89)", Mathf::Exp(89.0f), inf},
      {"exp(-inf)", Mathf::Exp(-inf), 0.0f},
      {"log(1)", Mathf::Log(1.0f), 0.0f},
      {"log(0)", Mathf::Log(0.0f), -inf},
      {"log(inf)", Mathf::Log(inf), inf},
      {"pow(x, 0)", Mathf::Pow(nan, 0.0f), 1.0f},
      {"pow(1, y)", Mathf::Pow(1.0f, nan), 1.0f},
      {"pow(2, 10)", Mathf::Pow(2.0f, 10.0f), 1024.0f},
      {"pow(-2, 3)", Mathf::Pow(-2.0f, 3.0f), -8.0f},
      {"pow(-2, 2)", Mathf::Pow(-2.0f, 2.0f), 4.0f},
      {"pow(0, -1)", Mathf::Pow(0.0f, -1.0f), inf},
      {"pow(-0, 3)", Mathf::Pow(-0.0f, 3.0f), -0.0f},
      {"pow(0.5, inf)", Mathf::Pow(0.5f, inf), 0.0f},
      {"pow(-1, inf)", Mathf::Pow(-1.0f, inf), 1.0f},
      {"cbrt(-27)", Mathf::Cbrt(-27.0f), -3.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << " gave " << c.got << ", not " << c.want;
  for (float v : {Mathf::Sin(inf), Mathf::Cos(nan), Mathf::Tan(-inf), Mathf::Asin(1.0000001f),
                  Mathf::Acos(-2.0f), Mathf::Log(-1.0f), Mathf::Pow(-2.0f, 0.5f), Mathf::Exp(nan),
                  Mathf::Atan2(nan, 1.0f)})
    EXPECT_TRUE(std::isnan(v)) << v;
}

// The bits these give are part of every replay: a change to the functions that moves one of
// them makes old records play differently (which their checks then say), so it must be meant.
TEST(PortableMath, GiveTheBitsTheRecordsWereMadeWith) {
  struct Case {
    const char* what;
    float got;
    uint32_t bits;
  };
  const Case cases[] = {
      {"sin(1)", Mathf::Sin(1.0f), 0x3f576aa4},
      {"cos(100)", Mathf::Cos(100.0f), 0x3f5cc0ee},
      {"atan2(3, -4)", Mathf::Atan2(3.0f, -4.0f), 0x401fe0bb},
      {"acos(0.3)", Mathf::Acos(0.3f), 0x3fa20faf},
      {"exp(-2.5)", Mathf::Exp(-2.5f), 0x3da81c2e},
      {"pow(0.9, 60)", Mathf::Pow(0.9f, 60.0f), 0x3aeb8990},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bits(c.got), c.bits)
        << c.what << " = " << c.got << std::hex << " bits 0x" << Bits(c.got);
}

}  // namespace
