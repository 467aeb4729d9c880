/*
 * Checks that camera shake moves the camera only while a frame is drawn, and that the pose game
 * code reads stays untouched. The fixture owns a scene with one camera object and steps it at a
 * fixed 60 frames a second. Poses are sampled at two moments: in a component's Update, and in the
 * callback given to RunFrame, which runs at drawing time. Comparing the two shows whether an
 * offset leaks. The clock is global, so it is reset around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/CameraShake.h"

namespace {

// Writes down where the camera stands while game code runs.
class PoseProbe : public Component {
 public:
  std::vector<Vector3> seen;
  void Update() override { seen.push_back(transform().localPosition()); }
};

// A camera rig that sets the pose outright every frame, as a follow camera does.
class Rig : public Component {
 public:
  Vector3 target{0, 5, -10};
  void Update() override {
    // The step starts from the pose read back, so an offset left on the transform would feed into
    // the next frame's blend.
    transform().SetLocalPosition(Vector3::Lerp(transform().localPosition(), target, 0.2f));
  }
};

class CameraShakeTest : public ::testing::Test {
 protected:
  CameraShakeTest() { Time::Reset(); }
  ~CameraShakeTest() override { Time::Reset(); }
  // Returns the pose at drawing time for each frame.
  std::vector<Vector3> Step(int frames) {
    std::vector<Vector3> drawn;
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(1.0f / 60.0f);
      scene.RunFrame([&] { drawn.push_back(cam->transform().localPosition()); });
    }
    return drawn;
  }
  Scene scene;
  // Must stay below scene: members are built in declaration order, and this one is created from
  // it.
  GameObject* cam = &scene.CreateObject("cam");
};

TEST_F(CameraShakeTest, TraumaIsClampedAndDecays) {
  auto& shake = cam->AddComponent<CameraShake>();
  shake.AddTrauma(0.7f);
  shake.AddTrauma(0.7f);
  EXPECT_FLOAT_EQ(shake.trauma(), 1.0f);
  // 1 - 3 would be -2, so this checks the lower clamp.
  shake.AddTrauma(-3.0f);
  EXPECT_FLOAT_EQ(shake.trauma(), 0.0f);
  shake.decayPerSecond = 1.0f;
  shake.SetTrauma(0.5f);
  Step(15);  // a quarter second
  EXPECT_NEAR(shake.trauma(), 0.25f, 1e-3f);
  // Half a second more would take 0.25 to -0.25; decay has to stop at zero.
  Step(30);
  EXPECT_FLOAT_EQ(shake.trauma(), 0.0f);
}

TEST_F(CameraShakeTest, GameCodeNeverSeesTheOffsetAndThePoseNeverDrifts) {
  const Vector3 home{1.25f, 7.5f, -3.0f};
  cam->transform().SetLocalPosition(home);
  cam->transform().SetLocalEulerAngles({30, 10, 0});
  const Quaternion homeRot = cam->transform().localRotation();
  auto& shake = cam->AddComponent<CameraShake>();
  auto& probe = cam->AddComponent<PoseProbe>();
  shake.SetTrauma(1.0f);
  const auto drawn = Step(120);
  // Compared exactly, because adding an offset and subtracting it again could leave rounding
  // errors that build up over 120 frames.
  for (const Vector3& p : probe.seen) EXPECT_EQ(p, home);
  float moved = 0;
  for (const Vector3& p : drawn) moved = std::max(moved, Vector3::Distance(p, home));
  EXPECT_GT(moved, 0.05f);                   // it does shake on screen
  // With each axis within maxOffset, the furthest corner is sqrt(3), about 1.73, times maxOffset
  // away.
  EXPECT_LE(moved, shake.maxOffset * 1.8f);  // within the offset box
  EXPECT_EQ(cam->transform().localPosition(), home);
  EXPECT_EQ(cam->transform().localRotation(), homeRot);
}

TEST_F(CameraShakeTest, ShakeGrowsWithTheSquareOfTrauma) {
  auto& shake = cam->AddComponent<CameraShake>();
  shake.decayPerSecond = 0;  // hold the level steady while measuring
  auto peak = [&](float trauma) {
    shake.SetTrauma(trauma);
    float m = 0;
    // The camera rests at the origin, so the length of its position is the length of the offset.
    for (const Vector3& p : Step(240)) m = std::max(m, p.magnitude());
    return m;
  };
  const float full = peak(1.0f), half = peak(0.5f);
  ASSERT_GT(full, 0);
  // Half the trauma should give 0.5 * 0.5 = 0.25 of the offset. The tolerance is wide because a
  // peak over 240 sampled frames only approximates the true maximum.
  EXPECT_NEAR(half / full, 0.25f, 0.08f);
}

TEST_F(CameraShakeTest, ARigThatSetsThePoseEachFrameEndsExactlyOnItsTarget) {
  auto& rig = cam->AddComponent<Rig>();
  auto& shake = cam->AddComponent<CameraShake>();
  shake.SetTrauma(1.0f);
  // Each frame leaves 0.8 of the distance to the target, so after 400 frames any remaining error
  // would have to come from the shake.
  Step(400);
  const Vector3 p = cam->transform().localPosition();
  EXPECT_NEAR(p.x, rig.target.x, 1e-4f);
  EXPECT_NEAR(p.y, rig.target.y, 1e-4f);
  EXPECT_NEAR(p.z, rig.target.z, 1e-4f);
}

TEST_F(CameraShakeTest, DisablingTakesTheOffsetOffAtOnce) {
  auto& shake = cam->AddComponent<CameraShake>();
  shake.SetTrauma(1.0f);
  Vector3 during;
  Time::BeginFrame(1.0f / 60.0f);
  scene.RunFrame([&] {
    during = cam->transform().localPosition();
    // Switched off in the middle of drawing, while the offset is still applied.
    shake.SetEnabled(false);
  });
  EXPECT_NE(during, Vector3::zero());
  EXPECT_EQ(cam->transform().localPosition(), Vector3::zero());
}

}  // namespace
