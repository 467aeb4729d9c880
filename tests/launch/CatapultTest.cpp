/*
 * Checks aiming and throwing: a scripted finger turns the arm and moves the aim dot, and the
 * release swings the arm until it lets its load go. The fixture hangs the ball, the camera rig and
 * three soldiers on the arm, because the throw has to detach each of them. Aiming is open only
 * while `threw` is false. A test opens it, plays the script frame by frame and then reads the arm,
 * the bodies and the camera flag. Frames of 0.02 s are part of the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "launch/CameraHolder.h"
#include "launch/CatapultController.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/RectTransform.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

namespace {

class CatapultTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // Finger state is shared between tests, so it is cleared before and after each one.
    Input::Reset();
    GameObject& base = Make("Catapult", {0, 0, 8});
    catapult = &base.AddComponent<CatapultController>();
    arm = &Make("Arm", {0, 2, 8}, &base.transform());
    catapult->bucketT = &arm->transform();
    catapult->gameManager = gm;
    GameObject& ball = Make("Ball", {0, 3, 9}, &arm->transform());
    ball.AddComponent<SphereCollider>().radius = 0.3f;
    ballBody = &ball.AddComponent<Rigidbody>();
    ballBody->isKinematic = true;
    ballBody->useGravity = false;
    catapult->theBall = ballBody;
    GameObject& rig = Make("Rig", {0, 6, 2}, &arm->transform());
    holder = &rig.AddComponent<CameraHolder>();
    catapult->cameraHolder = holder;
    circle = &Make("Circle");
    circle->SetActive(false);
    hint = &Make("Hint");
    hint->SetActive(false);
    catapult->aimingCircle = circle;
    catapult->aimingText = hint;
    catapult->aimingPoint = &RectTransform::Of(Make("Dot", {}, &circle->transform()));
    GameObject& mark = Make("LastAim");
    mark.SetActive(false);
    catapult->aimingPointTrans = &RectTransform::Of(mark);
    for (int i = 0; i < 3; ++i) {
      SoldierController& s = SoldierKit::Build(*scene, {-1.0f + i, 3, 8});
      s.transform().SetParent(&arm->transform(), true);
      // Without gravity the launch velocity stays as it was given and can be compared with the
      // computed one.
      s.rb->useGravity = false;
      gm->currentSoldiers.emplace_back(s.gameObject());
      soldiers.push_back(&s);
    }
    Step();
  }
  void TearDown() override {
    Input::Reset();
    BattleFixture::TearDown();
  }
  // Aiming begins as when the camera arrives at the bucket view.
  void BeginAiming() {
    catapult->threw = false;
    catapult->AimingCircleState(true);
  }
  // `frames` has to cover the queued events, one per frame: a press and a release need two, a
  // press and twenty moves need twenty-one.
  void Play(ScriptedInput& script, int frames) {
    for (int i = 0; i < frames; ++i) {
      script.Step();
      Step(1, 0.02f);
    }
  }
  float AngleToSwingEnd() const {
    // Takes the arm's present yaw for the end pose, so the angle measures only the swing that is
    // left and not the aim.
    const float yaw = arm->transform().localEulerAngles().y;
    return Quaternion::Angle(arm->transform().localRotation(), Quaternion::Euler(0, yaw, 65));
  }

  CatapultController* catapult = nullptr;
  GameObject* arm = nullptr;
  Rigidbody* ballBody = nullptr;
  CameraHolder* holder = nullptr;
  GameObject* circle = nullptr;
  GameObject* hint = nullptr;
  std::vector<SoldierController*> soldiers;
};

TEST_F(CatapultTest, AimingBeginsInTheMiddleOfTheVerticalRange) {
  catapult->yMin = -200;
  catapult->yMax = 1000;
  catapult->mouseX = 77;
  gm->currentLevel = 2;
  BeginAiming();
  EXPECT_TRUE(circle->activeSelf());
  EXPECT_FALSE(hint->activeSelf());  // the hint belongs to level 1
  EXPECT_FLOAT_EQ(catapult->mouseX, 0);
  // The middle of -200 and 1000 is 400.
  EXPECT_FLOAT_EQ(catapult->mouseY, 400);
  catapult->AimingCircleState(false);
  gm->currentLevel = 1;
  BeginAiming();
  EXPECT_TRUE(hint->activeSelf());
}

TEST_F(CatapultTest, AReleaseWithoutDragThrowsEveryoneStraightAheadAlike) {
  catapult->yMin = -200;
  catapult->yMax = 1000;
  catapult->forceMagnitude = 10;
  catapult->yForceFactor = 0.05f;
  BeginAiming();
  ScriptedInput script;
  script.Press({300, 300}).Release();
  Play(script, 2);
  EXPECT_TRUE(catapult->threw);
  EXPECT_FALSE(circle->activeSelf());
  EXPECT_TRUE(catapult->aimingPointTrans->gameObject().activeSelf());
  EXPECT_EQ(holder->transform().parent(), nullptr);  // the camera does not swing with the arm
  while (soldiers[0]->rb->isKinematic && Time::time() < 5) Step(1, 0.02f);
  // Impulse 10 + 400 x 0.05 = 30 at 45 degrees up along world +z; masses are 1.
  const float m = 30;
  // At 45 degrees the sine and cosine are both the root of one half, so 30 splits into about 21.2
  // up and 21.2 forward.
  const Vector3 expected(0, m * std::sqrt(0.5f), m * std::sqrt(0.5f));
  for (SoldierController* s : soldiers) {
    EXPECT_FALSE(s->rb->isKinematic);
    EXPECT_EQ(s->transform().parent(), nullptr);
    EXPECT_LT(Vector3::Distance(s->rb->velocity(), expected), 0.05f);
  }
  EXPECT_EQ(ballBody->transform().parent(), nullptr);
  EXPECT_LT(Vector3::Distance(ballBody->velocity(), expected), 0.05f);
  // The camera starts following 0.05 s after the throw.
  EXPECT_FALSE(holder->follow);
  StepFor(0.06f, 0.02f);
  EXPECT_TRUE(holder->follow);
}

TEST_F(CatapultTest, TheLoadLeavesWhenTheArmIsFirstWithinTwentyDegrees) {
  BeginAiming();
  ScriptedInput script;
  script.Press({300, 300}).Release();
  Play(script, 2);
  float before = AngleToSwingEnd();
  while (soldiers[0]->rb->isKinematic && Time::time() < 5) {
    // Read before each frame, so after the loop it holds the angle one frame before the release.
    // That value and the new one must lie on either side of 20.
    before = AngleToSwingEnd();
    Step(1, 0.02f);
  }
  EXPECT_GE(before, 20);
  EXPECT_LT(AngleToSwingEnd(), 20);
  EXPECT_GT(AngleToSwingEnd(), 5);  // still swinging
  StepFor(2, 0.02f);
  // The arm stops once it is within 5 degrees of the end pose, and an exactly equal rotation five
  // frames later shows that it stays there.
  const Quaternion rest = arm->transform().localRotation();
  EXPECT_LE(AngleToSwingEnd(), 5);
  Step(5, 0.02f);
  EXPECT_EQ(arm->transform().localRotation(), rest);
}

TEST_F(CatapultTest, DraggingRightTurnsTheBucketAndTheBoundsHold) {
  catapult->xMin = -30;
  catapult->xMax = 30;
  BeginAiming();
  ScriptedInput script;
  script.Press({300, 300});
  for (int i = 1; i <= 20; ++i) script.MoveTo({300.0f + 10 * i, 300});
  Play(script, 21);
  // 200 pixels x 5 x 0.02 s would be 20 degrees; clamped it is well inside, then the bound.
  EXPECT_FLOAT_EQ(catapult->mouseX, 20);
  // The finger moves 400 pixels further, worth 40 more degrees; 60 in all is cut to the bound of
  // 30. The waiting frames give the arm time to turn there.
  script.MoveTo({900, 300}).Wait(60);
  Play(script, 61);
  EXPECT_FLOAT_EQ(catapult->mouseX, 30);
  EXPECT_NEAR(arm->transform().localEulerAngles().y, 30, 0.5f);
  EXPECT_FALSE(catapult->threw);
}

TEST_F(CatapultTest, TheDotMapsTheSquareAimOntoTheCircle) {
  catapult->threw = false;
  catapult->mouseX = 1000;
  catapult->mouseY = 1000;
  StepFor(3);
  // The corner of the square would lie 198 from the middle; drawn in to the circle of 140 it
  // becomes 140 x 0.707 = 99 on both axes.
  EXPECT_NEAR(catapult->aimingPoint->anchoredPosition().x, 99, 0.05f);
  EXPECT_NEAR(catapult->aimingPoint->anchoredPosition().y, 99, 0.05f);
  catapult->mouseX = 0;
  catapult->mouseY = -1000;
  StepFor(3);
  EXPECT_NEAR(catapult->aimingPoint->anchoredPosition().x, 0, 0.05f);
  // Straight down there is no sideways part to share with, so the dot goes the full 140.
  EXPECT_NEAR(catapult->aimingPoint->anchoredPosition().y, -140, 0.05f);
}

TEST_F(CatapultTest, YawTurnsTheLaunchDirection) {
  catapult->verticalAngleDeg = 30;
  arm->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  const Vector3 d = catapult->LaunchDirection();
  // A pitch of 30 degrees leaves cos 30 = 0.87 along the ground and sin 30 = 0.5 upwards; the yaw
  // of 90 turns the ground part from +z to +x.
  EXPECT_NEAR(d.x, std::cos(30 * Mathf::kDeg2Rad), 1e-5f);
  EXPECT_NEAR(d.y, 0.5f, 1e-5f);
  EXPECT_NEAR(d.z, 0, 1e-5f);
  // The reset also drops the yaw, so the next aim starts straight ahead.
  catapult->ResetBucket();
  EXPECT_EQ(arm->transform().localRotation(), Quaternion::identity());
}

}  // namespace
