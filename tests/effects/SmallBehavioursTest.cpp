/*
 * Runs small scene components one frame at a time on a hand-fed clock and checks what they leave
 * behind: a position, a scale, an active flag, a colour or a label. A test builds its objects in
 * the fixture's Scene, fills in the component's public fields and then calls Frame, which advances
 * the global Time and runs the scene once. Elapsed time is therefore a count of frames, 60 default
 * ones to the second. The group-switch and number-stacking tests call their components directly
 * and run no frame, and the field-of-view test is plain arithmetic without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/AppearController.h"
#include "effects/CameraWidthFit.h"
#include "effects/CustomizedLists.h"
#include "effects/DamageEnabler.h"
#include "effects/HideTimer.h"
#include "effects/MobileUtileScript.h"
#include "effects/OJig.h"
#include "effects/RandomItem.h"
#include "effects/Rotator.h"
#include "effects/StayInside.h"
#include "effects/TestCanvas.h"
#include "match/HandTut.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

// Gives each test its own Scene. Time is global and outlives the scene, so it is reset both before
// and after: two tests set the time scale to 0 and do not put it back themselves.
class SmallBehaviours : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    scene = std::make_unique<Scene>(3);
  }
  void TearDown() override {
    scene.reset();
    Time::Reset();
  }
  // The clock moves first, so that the components run by RunFrame read this frame's delta and not
  // the previous one.
  void Frame(float dt = 1.0f / 60.0f) {
    Time::BeginFrame(dt);
    scene->RunFrame();
  }
  std::unique_ptr<Scene> scene;
};

TEST_F(SmallBehaviours, PanelStartsHiddenAndSlidesInExactly) {
  GameObject& g = scene->CreateObject("Panel");
  RectTransform& r = RectTransform::Of(g);
  r.SetAnchoredPosition({-90, 40});
  AppearController& a = g.AddComponent<AppearController>();
  // Must be set before the first frame: that frame records where the panel stands as appearPos and
  // then moves it to disappearPos.
  a.disappearPos = {300, 40};
  Frame();
  EXPECT_EQ(a.appearPos, Vector2(-90, 40));
  EXPECT_EQ(r.anchoredPosition(), Vector2(300, 40));
  a.AppearState(true);
  // The first step's factor is 0: the panel has not moved yet.
  EXPECT_EQ(r.anchoredPosition(), Vector2(300, 40));
  Frame();
  EXPECT_LT(r.anchoredPosition().x, 300);
  for (int i = 0; i < 60; ++i) Frame();
  // Exact equality is meant: the slide has to end on the target itself, not merely close to it.
  EXPECT_EQ(r.anchoredPosition(), Vector2(-90, 40));
}

TEST_F(SmallBehaviours, TheLastSlideStartedWins) {
  GameObject& g = scene->CreateObject("Panel");
  RectTransform& r = RectTransform::Of(g);
  AppearController& a = g.AddComponent<AppearController>();
  a.disappearPos = {500, 0};
  Frame();
  a.AppearState(true);
  for (int i = 0; i < 20; ++i) Frame();
  a.AppearState(false);
  // The slide in the test above is over within 61 frames, so 80 are enough for an older slide that
  // was still running to show itself by pulling the panel away from (500, 0).
  for (int i = 0; i < 80; ++i) Frame();
  EXPECT_EQ(r.anchoredPosition(), Vector2(500, 0));
}

TEST_F(SmallBehaviours, HomingItemWaitsFliesAndSwitchesOff) {
  GameObject& target = scene->CreateObject("Wallet");
  target.transform().SetPosition({0, 50, 0});
  GameObject& g = scene->CreateObject("Coin");
  RandomItem& item = g.AddComponent<RandomItem>();
  item.target = &target;
  item.delayTime = 0.09f;
  // Switching the item off and on enables it again, now with its target and delay filled in.
  g.SetActive(false);
  g.SetActive(true);
  // Five frames make 0.083 s, still short of the 0.09 s delay; the sixth reaches 0.1 s, and the
  // flight begins with the seventh.
  for (int i = 0; i < 6; ++i) Frame();  // six frames only count the wait down
  EXPECT_EQ(g.transform().position(), Vector3());
  Frame();
  EXPECT_NEAR(g.transform().position().y, 100.0f / 60.0f, 1e-4f);
  // At 100 units a second the 50 units take about 30 frames; the limit of 40 keeps an item that
  // never arrives from looping forever.
  for (int i = 0; i < 40 && g.activeSelf(); ++i) Frame();
  EXPECT_FALSE(g.activeSelf());
  // Shown again it starts from its first place.
  g.SetActive(true);
  EXPECT_EQ(g.transform().position(), Vector3());
}

// The target is half a unit away, less than the 100/60 units flown in one frame, so a single frame
// has to finish the item instead of carrying it past.
TEST_F(SmallBehaviours, HomingItemNextToItsTargetSwitchesOffAtOnce) {
  GameObject& target = scene->CreateObject("Wallet");
  target.transform().SetPosition({0.5f, 0, 0});
  GameObject& g = scene->CreateObject("Coin");
  g.AddComponent<RandomItem>().target = &target;
  Frame();
  EXPECT_FALSE(g.activeSelf());
}

TEST_F(SmallBehaviours, SpinnerTurnsAboutItsOwnUp) {
  GameObject& g = scene->CreateObject("Spinner");
  g.transform().SetLocalEulerAngles({90, 0, 0});
  g.AddComponent<Rotator>();
  for (int i = 0; i < 60; ++i) Frame();
  // Ten degrees in a second about the object's own up axis, not the world's.
  const Quaternion expected = Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 10, 0);
  EXPECT_LT(Quaternion::Angle(g.transform().localRotation(), expected), 0.01f);
}

TEST_F(SmallBehaviours, WobbleWithNoPowerHoldsThePose) {
  GameObject& g = scene->CreateObject("Coin");
  g.transform().SetLocalPosition({1, 2, 3});
  g.transform().SetLocalScale({2, 2, 2});
  OJig& j = g.AddComponent<OJig>();
  // The amounts below are not zero, so only the zero power can be what holds the pose.
  j.power = 0;
  j.positionJigAmount = {1, 1, 1};
  j.rotationJigAmount = {30, 0, 0};
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(g.transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(g.transform().localScale(), Vector3(2, 2, 2));
  j.power = 0.1f;
  Frame();
  // The defaults pulse the scale by 0.01 in x and z against y.
  const Vector3 scale = g.transform().localScale();
  EXPECT_NEAR(scale.x - 2, -(scale.y - 2), 1e-6f);
  EXPECT_NEAR(scale.x - 2, 0.01f * std::sin(j.scaleTime), 1e-6f);
}

TEST_F(SmallBehaviours, MinimapIconFollowsItsParentInsideTheCircle) {
  GameObject& cam = scene->CreateObject("MinimapCam");
  cam.transform().SetLocalPosition({0, 10.5f, 0});
  GameObject& unit = scene->CreateObject("Unit");
  unit.transform().SetPosition({30, 1, 40});
  GameObject& icon = scene->CreateObject("Icon", &unit.transform());
  icon.transform().SetPosition({30, 10, 40});
  StayInside& s = icon.AddComponent<StayInside>();
  s.MinimapCam = &cam;
  s.MinimapSize = 25;
  // The icon is level with the lowered centre (0, 10, 0) and 50 units from it, twice the allowed
  // 25, so it is drawn in along the same direction to (15, 10, 20).
  Frame();
  // Its height stays; the centre is the camera lowered by 0.5.
  const Vector3 p = icon.transform().position();
  EXPECT_NEAR(Vector3::Distance(p, {0, 10, 0}), 25, 1e-3f);
  EXPECT_NEAR(p.x / p.z, 30.0f / 40.0f, 1e-4f);
  EXPECT_NEAR(p.y, 10, 1e-4f);
}

TEST_F(SmallBehaviours, GroupSwitchAndDebugToggles) {
  GameObject& a = scene->CreateObject("A");
  GameObject& b = scene->CreateObject("B");
  a.SetActive(false);
  CustomizedLists& lists = scene->CreateObject("Switch").AddComponent<CustomizedLists>();
  lists.objectsToEnable = {&a};
  lists.objectsToDisable = {&b};
  lists.Toggle();
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());

  TestCanvas& canvas = scene->CreateObject("Debug").AddComponent<TestCanvas>();
  Image& img = scene->CreateObject("Btn").AddComponent<Image>();
  canvas.objects = {&a};
  canvas.btnImages = {&img};
  // The index picks both the object and its button image: red marks the object as off, white as
  // on. A is on at this point because of the Toggle above.
  canvas.ObjectState(0);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_EQ(img.color, Color(1, 0, 0, 1));
  canvas.ObjectState(0);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_EQ(img.color, Color(1, 1, 1, 1));
}

TEST_F(SmallBehaviours, FrameTimeOverlaySettlesAtSixtyAndIgnoresTheTimeScale) {
  MobileUtileScript& m = scene->CreateObject("Overlay").AddComponent<MobileUtileScript>();
  Time::SetTimeScale(0);
  // With the time scale at 0 only unscaled time still passes; 1/60 s is 16.67 ms, shown as 16.7,
  // and the 400 frames give the reading time to settle.
  for (int i = 0; i < 400; ++i) Frame(1.0f / 60.0f);
  EXPECT_EQ(m.Label(), "16.7 ms (60 fps)");
}

TEST_F(SmallBehaviours, PopupHidesItselfEvenWhilePaused) {
  GameObject& g = scene->CreateObject("Warning");
  g.AddComponent<HideTimer>().showTime = 0.5f;
  Time::SetTimeScale(0);
  Frame();
  EXPECT_TRUE(g.activeSelf());
  // 45 more frames are 0.75 s of real time, past the 0.5 s showTime; a timer counting scaled time
  // would stand still here.
  for (int i = 0; i < 45; ++i) Frame();
  EXPECT_FALSE(g.activeSelf());
}

TEST_F(SmallBehaviours, PointingHandTurnsBackNearItsGoal) {
  GameObject& target = scene->CreateObject("Target");
  target.transform().SetPosition({10, 0, 0});
  GameObject& hand = scene->CreateObject("Hand");
  HandTut& h = hand.AddComponent<HandTut>();
  h.target = &target;
  Frame();
  int frames = 0;
  // The frame limits turn a hand that never reverses into a failed check instead of a hang; the
  // count runs on into the second loop, which stops at 1200 in all.
  while (h.goingToTarget && frames < 600) {
    Frame();
    ++frames;
  }
  ASSERT_FALSE(h.goingToTarget);
  EXPECT_LT(Vector3::Distance(hand.transform().position(), target.transform().position()), 0.2f);
  while (!h.goingToTarget && frames < 1200) {
    Frame();
    ++frames;
  }
  EXPECT_LT(hand.transform().position().magnitude(), 0.2f);
}

TEST(CameraWidthFit, ATallerScreenKeepsTheReferenceWidthOfView) {
  const float ref = 9.0f / 16.0f;
  // Half the width seen at distance 1: fov is the vertical angle in degrees, so fov * pi / 360 is
  // half of it in radians. For 55 degrees at 9:16 this gives about 0.293, and at 9:19.5 it takes
  // about 64.8 degrees to see as much.
  auto halfWidth = [](float fov, float aspect) {
    return std::tan(fov * 3.14159265f / 360.0f) * aspect;
  };
  // 9:16 and wider keep the designer's angle; 9:19.5 and 9:21 see as wide as 9:16 does.
  for (float aspect : {ref, 3.0f / 4.0f, 9.0f / 19.5f, 9.0f / 21.0f}) {
    SCOPED_TRACE(aspect);
    const float fov = CameraWidthFit::FieldOfViewFor(55, ref, aspect);
    if (aspect >= ref) {
      EXPECT_FLOAT_EQ(fov, 55);
    } else {
      EXPECT_GT(fov, 55);
      EXPECT_NEAR(halfWidth(fov, aspect), halfWidth(55, ref), 1e-4f);
    }
  }
}

TEST_F(SmallBehaviours, QuickHitsStackTheirNumbersInsteadOfPilingThemUp) {
  GameObject& pool = scene->CreateObject("Numbers");
  DamageEnabler& numbers = pool.AddComponent<DamageEnabler>();
  // There is no camera in this scene, so places are compared in world units, and a number needs 1
  // unit of clearance.
  numbers.spacing = 1;
  for (int i = 0; i < 4; ++i) {
    GameObject& n = scene->CreateObject("Number", &pool.transform());
    scene->CreateObject("Label", &n.transform());
    n.SetActive(false);
    numbers.objects.emplace_back(n);
  }
  GameObject& dodge = scene->CreateObject("Dodge");
  scene->CreateObject("Label", &dodge.transform());
  dodge.transform().SetPosition({0, 5, 0});
  numbers.keepClearOf.emplace_back(dodge);
  GameObject& enemy = scene->CreateObject("Enemy");
  enemy.transform().SetPosition({0, 0, 0});
  GameObject& other = scene->CreateObject("Far");
  other.transform().SetPosition({10, 0, 0});

  // Three hits on one enemy: one above the other. The third would meet the mark at 5 and
  // goes over it. A hit on an enemy far off keeps its own place.
  const Vector3 lift{0, 3, 0};
  for (int i = 0; i < 3; ++i) numbers.EnableObject(enemy.transform(), 10, lift);
  numbers.EnableObject(other.transform(), 10, lift);
  EXPECT_FLOAT_EQ(numbers.objects[0]->transform().position().y, 3);
  EXPECT_FLOAT_EQ(numbers.objects[1]->transform().position().y, 4);
  EXPECT_FLOAT_EQ(numbers.objects[2]->transform().position().y, 6);
  EXPECT_EQ(numbers.objects[3]->transform().position(), Vector3(10, 3, 0));
  // Once they are gone a new hit starts low again, the reused number not pushing itself.
  for (const Ref<GameObject>& n : numbers.objects) n->SetActive(false);
  dodge.SetActive(false);
  // The four calls above used up the four numbers, so this one wraps round to number 0.
  numbers.EnableObject(enemy.transform(), 10, lift);
  EXPECT_FLOAT_EQ(numbers.objects[0]->transform().position().y, 3);
}

}  // namespace
