/*
 * Checks the camera rig through one wave: to the bucket view, after the thrown ball, past the
 * gate, over the landed soldiers and back to the puzzle board. The fixture wires the rig, bucket,
 * ball and catapult to the shared `gm`, and the tests start a phase either with a holder coroutine
 * or by launching the ball by hand. The flags `follow`, `reachedTheGate` and `followSoldiers` tell
 * which phase the rig is in. The last tests cover the start pose of a level design, the minimap
 * and the joystick, which need little of that setup.
 */
#include <gtest/gtest.h>

#include "launch/CamCam.h"
#include "launch/CameraHolder.h"
#include "launch/CameraMinimap.h"
#include "launch/CameraTarget.h"
#include "launch/CatapultController.h"
#include "launch/JoystickManager.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/BattleFixture.h"

namespace {

class CameraTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // The views stand still while the match is not running, so without this the rig would not
    // follow the ball.
    gm->gameIsRunning = true;
    bucket = &Make("Bucket", {0, 3, 8});
    GameObject& rig = Make("Rig", {0, 12, -12});
    holder = &rig.AddComponent<CameraHolder>();
    holder->gameManager = gm;
    holder->bucket = &bucket->transform();
    GameObject& bucketView = Make("BucketView", {0, 6, 2});
    bucketView.transform().SetRotation(Quaternion::Euler(15, 0, 0));
    holder->bucketView = &bucketView.transform();
    GameObject& puzzleView = Make("PuzzleView", {0, 20, -15});
    puzzleView.transform().SetRotation(Quaternion::Euler(55, 0, 0));
    holder->puzzleView = &puzzleView.transform();
    holder->cameraGatePos = &Make("Gate", {0, 0, 40}).transform();
    holder->landOffset = {0, 12, -14};
    GameObject& ball = Make("Ball", {0, 3.5f, 8.5f}, &bucket->transform());
    ball.AddComponent<SphereCollider>().radius = 0.3f;
    ballBody = &ball.AddComponent<Rigidbody>();
    ballBody->isKinematic = true;
    ballBody->useGravity = false;
    target = &ball.AddComponent<CameraTarget>();
    target->bucketParent = &bucket->transform();
    holder->theBall = ballBody;
    GameObject& catapultObject = Make("Catapult");
    catapult = &catapultObject.AddComponent<CatapultController>();
    catapult->gameManager = gm;
    circle = &Make("Circle");
    circle->SetActive(false);
    catapult->aimingCircle = circle;
    holder->catapultController = catapult;
    // One frame lets the new components run their start before a test reads or changes them.
    Step();
  }
  // The ball thrown out of the bucket with a velocity that gravity does not change.
  void Launch(Vector3 v) {
    // The world pose is kept, so the ball leaves from where it lay in the bucket.
    ballBody->transform().SetParent(nullptr, true);
    // The body must stop being kinematic before it gets its velocity, or the physics would not
    // carry it along.
    ballBody->isKinematic = false;
    ballBody->SetVelocity(v);
    holder->follow = true;
  }
  Transform& rig() { return holder->transform(); }

  GameObject* bucket = nullptr;
  CameraHolder* holder = nullptr;
  Rigidbody* ballBody = nullptr;
  CameraTarget* target = nullptr;
  CatapultController* catapult = nullptr;
  GameObject* circle = nullptr;
};

TEST_F(CameraTest, TheBucketViewTakesASecondThenAimingBeginsOnTheBucket) {
  holder->StartCoroutine(holder->GoToBucketView());
  StepFor(0.5f);
  // Halfway in time is halfway in space.
  EXPECT_NEAR(rig().position().y, 9, 0.2f);
  // From (0, 12, -12) to (0, 6, 2) the midpoint is (0, 9, -5).
  EXPECT_NEAR(rig().position().z, -5, 0.3f);
  // `threw` stays true during the move and so keeps aiming closed; it turns false on arrival.
  EXPECT_TRUE(catapult->threw);
  StepFor(0.55f);
  EXPECT_LT(Vector3::Distance(rig().position(), {0, 6, 2}), 1e-4f);
  EXPECT_FALSE(catapult->threw);
  EXPECT_TRUE(circle->activeSelf());
  EXPECT_EQ(rig().parent(), &bucket->transform());
  // Riding on the bucket: the aim turns the view.
  bucket->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  // The view lies 6 units behind the bucket's axis, so a yaw of 30 degrees shifts it by 2 x 6 x
  // sin 15 = 3.1 units.
  EXPECT_LT(Vector3::Distance(rig().position(), {0, 6, 2}), 5);
  EXPECT_NEAR(rig().eulerAngles().y, 30, 0.5f);
}

TEST_F(CameraTest, ChasesFromBelowWhileTheBallRisesAndFromAboveOnceItFalls) {
  Launch({0, 4, 6});
  StepFor(1.5f, 0.02f);
  // The vertical part of the offset follows the sign of the ball's vertical speed: -5 while it
  // rises, +8 once it falls.
  EXPECT_EQ(holder->currentOffset, Vector3(0, -5, -10));
  EXPECT_LT(rig().position().y, ballBody->transform().position().y);
  EXPECT_LT(rig().position().z, ballBody->transform().position().z);
  ballBody->SetVelocity({0, -4, 6});
  // One frame is enough to switch the offset, but the rig itself needs the longer run below to
  // climb above the ball.
  Step(1, 0.02f);
  EXPECT_EQ(holder->currentOffset, Vector3(0, 8, -10));
  // Falling, the rig looks straight at the ball at once.
  const Vector3 look = (ballBody->transform().position() - rig().position()).normalized();
  EXPECT_GT(Vector3::Dot(rig().forward(), look), 0.99f);
  StepFor(1.5f, 0.02f);
  EXPECT_GT(rig().position().y, ballBody->transform().position().y);
}

TEST_F(CameraTest, TheGateEndsTheFlightViewAndTheBattleViewFollowsTwoSecondsLater) {
  GameObject& a = Make("SoldierA", {-2, 1, 60});
  GameObject& b = Make("SoldierB", {4, 1, 64});
  gm->currentSoldiers = {&a, &b};
  // The ball starts at z = 8.5 and the gate is at z = 40, so at 30 units per second it needs a
  // little over a second to get there.
  Launch({0, 0, 30});
  while (!holder->reachedTheGate && Time::time() < 10) Step(1, 0.02f);
  // The loop above also ends when the clock reaches 10, so the flag has to be checked before the
  // gate position means anything.
  ASSERT_TRUE(holder->reachedTheGate);
  EXPECT_GE(rig().position().z, 40);
  EXPECT_EQ(holder->gatePos, rig().position());
  // The ball is back in the bucket.
  EXPECT_TRUE(ballBody->isKinematic);
  EXPECT_EQ(ballBody->transform().parent(), &bucket->transform());
  // Back at its recorded local place, the ball is ready to be thrown again in the next wave.
  EXPECT_EQ(ballBody->transform().localPosition(), target->firstPos);
  // Sinking toward five below the gate point for two seconds.
  StepFor(1.9f, 0.02f);
  // The checks at 1.9 s and 2.1 s after the gate bracket the two-second delay.
  EXPECT_FALSE(holder->followSoldiers);
  EXPECT_LT(rig().position().y, holder->gatePos.y - 4);
  StepFor(0.2f, 0.02f);
  EXPECT_TRUE(holder->followSoldiers);
  StepFor(6, 0.02f);
  // Over the soldiers' average, looking down 40 degrees toward +z.
  EXPECT_LT(Vector3::Distance(rig().position(), Vector3(1, 1, 62) + holder->landOffset), 0.2f);
  EXPECT_GT(std::abs(Quaternion::Dot(rig().rotation(), Quaternion::Euler(40, 0, 0))), 0.999f);
  // Nobody left to watch: the battle view switches itself off.
  gm->currentSoldiers.clear();
  Step(1, 0.02f);
  EXPECT_FALSE(holder->followSoldiers);
}

TEST_F(CameraTest, ViewsFreezeOnceTheMatchIsOver) {
  Launch({0, 4, 6});
  // A few frames get the rig moving first, so that standing still later can only come from the end
  // of the match.
  Step(5, 0.02f);
  gm->gameIsRunning = false;
  const Vector3 at = rig().position();
  Step(20, 0.02f);
  EXPECT_EQ(rig().position(), at);
}

TEST_F(CameraTest, BackToTheBoardEndsTheWaveAtOnceAndMovesLater) {
  holder->follow = holder->reachedTheGate = holder->followSoldiers = true;
  holder->followDelta = 3;
  const int wave = gm->waveNumber;
  const Vector3 start = rig().position();
  // A coroutine runs up to its first wait as soon as it is started, which is why the flags and the
  // wave number are checked without a frame in between.
  holder->StartCoroutine(holder->GoToPuzzleView());
  EXPECT_FALSE(holder->follow);
  EXPECT_FALSE(holder->reachedTheGate);
  EXPECT_FALSE(holder->followSoldiers);
  EXPECT_FLOAT_EQ(holder->followDelta, 0);
  EXPECT_EQ(gm->waveNumber, wave + 1);  // the wave ended before the camera moved
  // Just short of the two-second wait. The later checks fall at 2.4 s, where y is halfway from 12
  // to 20, and at 2.9 s, after the move ends at 2.8 s.
  StepFor(1.95f);
  EXPECT_EQ(rig().position(), start);
  StepFor(0.45f);  // halfway through the 0.8 s move
  EXPECT_NEAR(rig().position().y, 16, 0.5f);
  StepFor(0.5f);
  EXPECT_LT(Vector3::Distance(rig().position(), {0, 20, -15}), 1e-4f);
  EXPECT_GT(std::abs(Quaternion::Dot(rig().rotation(), Quaternion::Euler(55, 0, 0))), 0.9999f);
}

TEST_F(CameraTest, EachLevelDesignPlacesTheRigAtItsOwnStartPose) {
  GameObject& poses = Make("CameraStates");
  for (int i = 0; i < 3; ++i) {
    GameObject& p = Make("Pose", {float(i), 15.0f + i, -10}, &poses.transform());
    p.transform().SetRotation(Quaternion::Euler(50.0f + i, 0, 0));
  }
  // Levels count from 1 and poses from 0, so level 2 takes the second pose: (1, 16, -10) with a
  // tilt of 51 degrees.
  gm->shadowLevel = 2;
  scene->BeginConstruction();
  GameObject& cam = Make("Camera", {0, 0, -3}, &rig());
  // The local offset is set outright because its z of -3 is the value `targetLocalZ` must pick up,
  // wherever the rig stands.
  cam.transform().SetLocalPosition({0, 0, -3});
  auto& placement = cam.AddComponent<CamCam>();
  placement.cameraHolder = &rig();
  placement.cameraStatesParent = &poses.transform();
  scene->EndConstruction();
  Step();
  EXPECT_EQ(rig().position(), Vector3(1, 16, -10));
  EXPECT_GT(std::abs(Quaternion::Dot(rig().rotation(), Quaternion::Euler(51, 0, 0))), 0.9999f);
  EXPECT_EQ(placement.targetPosition, Vector3(1, 16, -10));
  EXPECT_FLOAT_EQ(placement.targetLocalZ, -3);
  placement.MovingState(false);
  EXPECT_FALSE(placement.isMoving);
}

TEST_F(CameraTest, TheMinimapSlidesOverItsTargetAtItsOwnHeight) {
  GameObject& mini = Make("Minimap", {0, 80, 0});
  auto& cam = mini.AddComponent<CameraMinimap>();
  GameObject& followed = Make("Followed", {30, 1, 50});
  cam.target = &followed.transform();
  StepFor(2);
  // Only x and z come from the target; the height stays 80 although the target is at y = 1.
  EXPECT_LT(Vector3::Distance(mini.transform().position(), {30, 80, 50}), 0.01f);
}

TEST_F(CameraTest, TheJoystickFollowsTheFingerWithinItsReach) {
  // Input is state shared between tests, so it is cleared here and again at the end. Only
  // non-fatal checks stand between, so the last reset is always reached.
  Input::Reset();
  GameObject& stick = Make("Joystick");
  auto& joystick = stick.AddComponent<JoystickManager>();
  GameObject& base = Make("Base", {}, &stick.transform());
  GameObject& knob = Make("Knob", {}, &base.transform());
  joystick.joystickOut = &base.transform();
  joystick.joystickIn = &knob.transform();
  Step();
  EXPECT_FALSE(base.activeSelf());
  ScriptedInput script;
  script.Press({400, 500}).MoveTo({430, 540}).MoveTo({700, 500}).Release();
  // The script feeds the input of one frame and must run before the scene's frame that reads it.
  script.Step();
  Step();
  EXPECT_TRUE(base.activeSelf());
  EXPECT_EQ(base.transform().position(), Vector3(400, 500, 0));
  script.Step();
  Step();
  // A drag of (30, 40) pixels over the reach of 100 gives (0.3, 0.4); the screen's y becomes the
  // world's z.
  EXPECT_NEAR(joystick.mainDir.x, 0.3f, 1e-5f);
  EXPECT_NEAR(joystick.mainDir.z, 0.4f, 1e-5f);
  EXPECT_EQ(knob.transform().position(), Vector3(430, 540, 0));
  script.Step();
  Step();
  // 300 pixels away, held to the reach of 100.
  EXPECT_NEAR(joystick.mainDir.x, 1, 1e-5f);
  EXPECT_NEAR(knob.transform().position().x, 500, 1e-3f);
  script.Step();
  Step();
  EXPECT_EQ(joystick.mainDir, Vector3::zero());
  EXPECT_FALSE(base.activeSelf());
  EXPECT_EQ(knob.transform().localPosition(), Vector3::zero());
  Input::Reset();
}

}  // namespace
