/*
 * Checks the conventions and edge cases of the quaternion, scalar, vector and matrix maths: axis
 * directions, the order of Euler angles, clamping, rounding and smoothing. Rotations are compared
 * through ExpectSameRotation, which turns the three axes by both quaternions and hands the results
 * to ExpectNear. Round trips through Euler angles run as a parameterised suite, one EulerCase at a
 * time. The tests keep no state between them.
 */
#include <gtest/gtest.h>

#include "platform/math/Mathf.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace {

// The tolerance holds for each component on its own, not for the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two quaternions describe the same rotation when they turn every axis alike.
void ExpectSameRotation(Quaternion a, Quaternion b) {
  // Comparing turned axes instead of the four components lets q and -q pass as equal, as they
  // should.
  for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()})
    ExpectNear(a * axis, b * axis);
}

TEST(Quaternion, AxisConventions) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
  // z first, then x, then y.
  Quaternion q = Quaternion::Euler(30, 40, 50);
  ExpectSameRotation(
      q, Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50));
}

struct EulerCase {
  Vector3 in;
  Vector3 expectedBack;  // each angle in [0, 360)
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInRangeAndSameRotation) {
  const EulerCase& c = GetParam();
  Quaternion q = Quaternion::Euler(c.in);
  Vector3 back = q.eulerAngles();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.0f);
    // The bound is strict: a yaw of -0.0001 has to wrap to 359.9999 and may not round up to 360.
    EXPECT_LT(back[i], 360.0f);
  }
  ExpectSameRotation(Quaternion::Euler(back), q);
  // This compares plain numbers without wrapping, so 0 would not match 359.9999. The angles get a
  // slack of 0.02 degrees, while the rotation check above keeps the tighter default.
  ExpectNear(back, c.expectedBack, 2e-2f);
}

// At a pitch of 90 only yaw minus roll is left to read: {90, 0, 40} gives 0 - 40 = -40, which
// reads back as yaw 320 and roll 0.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                    EulerCase{{-10, -20, -30}, {350, 340, 330}}, EulerCase{{0, 370, 0}, {0, 10, 0}},
                    EulerCase{{45, 180, 0}, {45, 180, 0}},
                    // Gimbal lock: pitch of +-90 folds roll into yaw, the rotation is kept.
                    EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{90, 0, 40}, {90, 320, 0}},
                    EulerCase{{-90, 0, 0}, {270, 0, 0}},
                    EulerCase{{0, -0.0001f, 0}, {0, 359.9999f, 0}}));

TEST(Quaternion, LookRotationOfTheAxes) {
  ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
  ExpectSameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0));
  ExpectSameRotation(Quaternion::LookRotation(Vector3::left()), Quaternion::Euler(0, 270, 0));
  // Down is parallel to the usual up, so forward is passed as the up direction to fix the roll.
  ExpectSameRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()),
                     Quaternion::Euler(90, 0, 0));
  // A zero direction has no heading; the result must be exactly the identity, not NaN.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  // Forward parallel to up still gives a rotation that looks along forward.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Quaternion, AngleTreatsNearlyEqualAsZero) {
  Quaternion a = Quaternion::Euler(0, 30, 0);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 60, 0)), 30.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 210, 0)), 180.0f, 1e-2f);
  // |dot| above 0.999999 (a rotation of about 0.16 degrees) reads exactly 0.
  EXPECT_EQ(Quaternion::Angle(a, a * Quaternion::Euler(0, 0.1f, 0)), 0.0f);
  // Half of 0.3 degrees has a cosine of about 0.9999966, below the threshold, so the angle is
  // measured again.
  EXPECT_GT(Quaternion::Angle(a, a * Quaternion::Euler(0, 0.3f, 0)), 0.2f);
  // q and -q are the same rotation.
  Quaternion neg{-a.x, -a.y, -a.z, -a.w};
  // The dot product is about -1 here, so its sign has to be dropped before the angle is taken.
  EXPECT_EQ(Quaternion::Angle(a, neg), 0.0f);
}

TEST(Quaternion, SlerpClampsAndTakesTheShortWay) {
  Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
  ExpectSameRotation(Quaternion::Slerp(a, b, -1.0f), a);
  // Without the clamp, t = 2 carries on past b by the same arc: 2 * 90 = 180 degrees.
  ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
  Quaternion far = Quaternion::Euler(0, 270, 0);  // shortest way is -90
  ExpectSameRotation(Quaternion::Slerp(a, far, 0.5f), Quaternion::Euler(0, -45, 0));
  ExpectSameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0));
  // Only 90 degrees lie between a and b, so a step of 300 has to stop at b.
  ExpectSameRotation(Quaternion::RotateTowards(a, b, 300), b);
}

TEST(Mathf, RoundsHalvesToEven) {
  struct Case {
    float in;
    int out;
  };
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{0.5f, 0}, Case{1.5f, 2},
                 Case{2.4999f, 2}, Case{-3.5f, -4}, Case{7.9f, 8}}) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
  }
}

TEST(Mathf, SmoothDampSettlesWithoutOvershoot) {
  // One target above the start and one below, so that overshoot is checked in both directions.
  for (float target : {10.0f, -4.0f}) {
    float x = 0, v = 0;
    float previousDistance = std::fabs(target);
    for (int i = 0; i < 600; ++i) {
      // The same v is passed on every frame, as the smoothing needs the speed left by the previous
      // call; x and v start afresh for each target.
      x = Mathf::SmoothDamp(x, target, v, 0.3f, 1.0f / 60.0f);
      float d = std::fabs(target - x);
      EXPECT_LE(d, previousDistance + 1e-5f) << "moved away at frame " << i;
      EXPECT_TRUE(target > 0 ? x <= target : x >= target) << "overshot at frame " << i;
      previousDistance = d;
    }
    // 600 frames of 1/60 s are 10 s, over 33 times the smoothing time of 0.3 s.
    EXPECT_NEAR(x, target, 1e-3f);
  }
  Vector3 p, vel;
  for (int i = 0; i < 600; ++i) p = Vector3::SmoothDamp(p, {3, 0, -4}, vel, 0.2f, 1.0f / 60.0f);
  ExpectNear(p, {3, 0, -4}, 1e-3f);
  // A large step lands on the target instead of passing it.
  float x = 0, v = 0;
  // The step of 1 s is a hundred times the smoothing time.
  x = Mathf::SmoothDamp(x, 1.0f, v, 0.01f, 1.0f);
  EXPECT_LE(x, 1.0f);
}

TEST(Mathf, AngleHelpers) {
  // The short way from 350 to 10 crosses 0, so it is +20 and not -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  // Only 1 is left to go, less than the step of 3, so the result is the target itself.
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::right()), 90);
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4});
}

TEST(Matrix4x4, TrsInverseAndView) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  Vector3 p{0.5f, -1, 4};
  ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
  // Scale and rotation leave the origin alone, so it shows the translation by itself.
  ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
  // A camera at the origin looking along +z sees a point ahead at negative GL z.
  Matrix4x4 view = Matrix4x4::View({0, 0, 0}, Quaternion::identity());
  EXPECT_LT(view.MultiplyPoint3x4({0, 0, 5}).z, 0);
  EXPECT_GT(view.MultiplyPoint3x4({1, 0, 5}).x, 0);  // +x stays on the right
}

}  // namespace
