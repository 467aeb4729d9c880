#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Screen.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

namespace {

using Events = std::vector<std::pair<float, std::string>>;

// A clip that holds the part "Arm" at one rotation.
ClipPtr Hold(const char* name, Vector3 euler, float length = 1.0f, bool loop = true,
             const Events& events = {}) {
  // Event times are fractions of the clip, not seconds: 0.5 in a clip of 0.1 s falls at 0.05 s.
  // With one key at the start, the arm has the same rotation at whatever time it is sampled.
  auto c = std::make_shared<AnimationClip>(name, length, loop);
  c->Rotate("Arm", 0, euler);
  for (const auto& [t, n] : events) c->AddEvent(t, n);
  return c;
}

// "Unit" with an animated child "Arm", an event recorder and the animator.
struct Unit {
  // The arm exists before the animator is added, so the animator can find it. A part created later
  // needs a Rebind, as the cross-fade test shows. The pointers belong to the scene and must not
  // outlive it.
  explicit Unit(Scene& scene, ControllerPtr controller) {
    GameObject& g = scene.CreateObject("Unit");
    arm = &scene.CreateObject("Arm", &g.transform()).transform();
    log = &g.AddComponent<EventLog>();
    animator = &g.AddComponent<Animator>(std::move(controller));
    // The Disable and Jump events act on the animator from inside its own event call, so the log
    // needs a way back to it.
    log->animator = animator;
    object = &g;
  }
  // Degrees between the arm's rotation and the given one; 0 means the pose is met.
  float ArmAngle(Vector3 euler) const {
    return AngleBetween(arm->localRotation(), Quaternion::Euler(euler));
  }
  GameObject* object;
  Transform* arm;
  EventLog* log;
  Animator* animator;
};

class AnimatorTest : public ::testing::Test, public AnimFixture {};

TEST_F(AnimatorTest, BoolFlagsMoveBetweenStatesAndPoseTheRig) {
  auto c = std::make_shared<AnimatorController>("Flags");
  c->AddBool("isRunning");
  c->AddState("Idle", Hold("Idle", {0, 0, 0})).AddState("Run", Hold("Run", {0, 0, 90}));
  // A blend of 0 puts the arm in the new pose in the frame of the change, so the pose can be
  // checked straight away.
  c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0);
  c->AddTransition("Run", "Idle").WhenFalse("isRunning").Blend(0);
  Unit u(scene, c);

  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Idle");
  u.animator->SetBool("isRunning", true);
  EXPECT_TRUE(u.animator->GetBool("isRunning"));
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Run");
  EXPECT_LT(u.ArmAngle({0, 0, 90}), 0.01f);
  Step(10);
  EXPECT_EQ(u.animator->currentStateName(), "Run");  // a flag holds its value
  u.animator->SetBool("isRunning", false);
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Idle");
  EXPECT_LT(u.ArmAngle({0, 0, 0}), 0.01f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
  auto c = std::make_shared<AnimatorController>("Trigger");
  c->AddTrigger("grab");
  c->AddState("Idle", Hold("Idle", {0, 0, 0}))
      .AddState("Grab", Hold("Grab", {45, 0, 0}, 0.5f, false));
  c->AddTransition("Idle", "Grab").OnTrigger("grab").Blend(0);
  c->AddTransition("Grab", "Idle").ExitTime(1.0f).Blend(0);
  Unit u(scene, c);
  Step();

  int entries = 0;
  // Counts arrivals in Grab by comparing the state name before and after each frame. The name is
  // copied into a string because Step moves the animator on before the comparison.
  auto run = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
      const std::string before(u.animator->currentStateName());
      Step();
      if (before != "Grab" && u.animator->currentStateName() == "Grab") ++entries;
    }
  };
  u.animator->SetTrigger("grab");
  run(1.0f / 60);
  EXPECT_EQ(u.animator->currentStateName(), "Grab");
  EXPECT_FALSE(u.animator->IsTriggerSet("grab"));
  // Grab lasts half a second and leaves by its exit time. If the trigger were still set, Idle
  // would enter Grab again and the count would pass 1.
  run(2.0f);
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(u.animator->currentStateName(), "Idle");

  // Set while no transition can take it, it waits for one that can.
  u.animator->SetTrigger("grab");
  run(0.1f);
  // Set during Grab, which has no transition that takes it. It stays set until Idle is reached
  // about half a second in, then starts Grab once more: entry 2 came from the trigger before,
  // entry 3 from this one.
  u.animator->SetTrigger("grab");
  EXPECT_EQ(u.animator->currentStateName(), "Grab");
  run(1.0f);
  EXPECT_EQ(entries, 3);

  // A cleared trigger is gone.
  run(1.0f);
  u.animator->SetTrigger("grab");
  u.animator->ResetTrigger("grab");
  run(0.5f);
  EXPECT_EQ(entries, 3);
}

// The exit time counts clip lengths, so expectedSeconds is clipLength * exitTime / (animatorSpeed
// * stateSpeed). Two loops of 0.5 s give 1 s; a state at half speed needs 2 s for its 1 s clip.
struct ExitCase {
  const char* label;
  float clipLength;
  bool loop;
  float exitTime;
  float animatorSpeed;
  float stateSpeed;
  float expectedSeconds;
};

class ExitTimeTest : public ::testing::TestWithParam<ExitCase>, public AnimFixture {};

TEST_P(ExitTimeTest, LeavesWhenTheStateHasPlayedThatFar) {
  const ExitCase& k = GetParam();
  auto c = std::make_shared<AnimatorController>("Exit");
  c->AddState("A", Hold("A", {0, 0, 0}, k.clipLength, k.loop), k.stateSpeed)
      .AddState("B", Hold("B", {0, 0, 0}));
  c->AddTransition("A", "B").ExitTime(k.exitTime).Blend(0);
  Unit u(scene, c);
  u.animator->speed = k.animatorSpeed;
  int frames = 0;
  // The frame limit ends the loop when the transition is missed, and the time check then fails
  // instead of the test hanging.
  while (u.animator->currentStateName() == "A" && frames < 1000) {
    Step();
    ++frames;
  }
  // Decided at the start of a frame from the time reached in the one before.
  const float seconds = frames / 60.0f;
  EXPECT_NEAR(seconds, k.expectedSeconds, 2.5f / 60) << k.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTimeTest,
    ::testing::Values(ExitCase{"end of a one-shot", 1.0f, false, 1.0f, 1, 1, 1.0f},
                      ExitCase{"half way", 1.0f, false, 0.5f, 1, 1, 0.5f},
                      ExitCase{"two loops", 0.5f, true, 2.0f, 1, 1, 1.0f},
                      ExitCase{"animator at double speed", 1.0f, false, 1.0f, 2, 1, 0.5f},
                      ExitCase{"state at half speed", 1.0f, false, 1.0f, 1, 0.5f, 2.0f}));

// The two conditions are met one at a time before they are met together: the flag without the end
// at 0.3 s, the end without the flag at 1.3 s. The clip has long finished by then, so the exit
// time has to stay met for the flag to be enough.
TEST_F(AnimatorTest, ExitTimeWaitsForTheConditionsToo) {
  auto c = std::make_shared<AnimatorController>("ExitAndFlag");
  c->AddBool("go");
  c->AddState("A", Hold("A", {0, 0, 0}, 0.5f, false)).AddState("B", Hold("B", {0, 0, 0}));
  c->AddTransition("A", "B").ExitTime(1.0f).WhenTrue("go").Blend(0);
  Unit u(scene, c);
  u.animator->SetBool("go", true);
  StepFor(0.3f);
  EXPECT_EQ(u.animator->currentStateName(), "A");  // flag set, end not reached
  u.animator->SetBool("go", false);
  StepFor(1.0f);
  EXPECT_EQ(u.animator->currentStateName(), "A");  // end reached, flag clear
  u.animator->SetBool("go", true);
  Step(2);
  EXPECT_EQ(u.animator->currentStateName(), "B");
}

// The frames a state stays in `state` from now, up to a limit.
int FramesIn(AnimFixture& f, const Animator& a, std::string_view state, int limit = 300) {
  int frames = 0;
  while (a.currentStateName() == state && frames < limit) {
    f.Step();
    ++frames;
  }
  return frames;
}

TEST_F(AnimatorTest, EachExitTimeIsMetOnTimeWhileTheFlagsStandStill) {
  auto c = std::make_shared<AnimatorController>("Exits");
  c->AddBool("go");
  c->AddState("A", Hold("A", {0, 0, 0}))
      .AddState("Late", Hold("Late", {0, 0, 0}))
      .AddState("Early", Hold("Early", {0, 0, 0}))
      .AddState("Flagged", Hold("Flagged", {0, 0, 0}));
  // Listed late first: only the earliest exit time decides when the state is left.
  c->AddTransition("A", "Late").ExitTime(0.8f).Blend(0);
  c->AddTransition("A", "Flagged").ExitTime(0.1f).WhenTrue("go").Blend(0);
  c->AddTransition("A", "Early").ExitTime(0.3f).Blend(0);
  Unit u(scene, c);
  const int frames = FramesIn(*this, *u.animator, "A");
  EXPECT_EQ(u.animator->currentStateName(), "Early");
  EXPECT_NEAR(frames / 60.0f, 0.3f, 2.5f / 60);

  // A flag set long after its exit time is taken on the next frame.
  u.animator->Play("A");
  // Lands between two exit times: past 0.1 s for Flagged, short of 0.3 s for Early. The two steps
  // that follow reach about 0.23 s, so Early still cannot take over.
  StepFor(0.2f);
  u.animator->SetBool("go", false);  // the value it has: nothing changes
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "A");
  u.animator->SetBool("go", true);
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Flagged");
}

// Ten frames in a state with no way out come before the jumps, so an animator that remembers there
// is nothing to check must forget it when the state or the controller changes.
TEST_F(AnimatorTest, AJumpOrANewSetIsSearchedAfreshAfterFramesWithNoWayOut) {
  auto c = std::make_shared<AnimatorController>("Ways");
  c->AddBool("go");
  c->AddState("A", Hold("A", {0, 0, 0}))
      .AddState("B", Hold("B", {0, 0, 0}))
      .AddState("C", Hold("C", {0, 0, 0}));
  c->AddTransition("A", "B").WhenTrue("go").Blend(0);
  c->AddTransition("B", "C").WhenFalse("go").Blend(0);
  Unit u(scene, c);
  Step(10);
  ASSERT_EQ(u.animator->currentStateName(), "A");
  u.animator->Play("B");
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "C");
  // A running fade does not hold back transitions: B is left for C in the first frame although the
  // fade into B would take 0.2 s.
  u.animator->CrossFade("B", 0.2f);
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "C");

  auto other = std::make_shared<AnimatorController>("Other");
  other->AddBool("hold");
  other->AddState("X", Hold("X", {0, 0, 0})).AddState("Y", Hold("Y", {0, 0, 0}));
  other->AddTransition("X", "Y").WhenFalse("hold").Blend(0);
  Step(10);
  // Neither parameter nor state names are shared with the first controller. The flag hold starts
  // out false, so the way from X to Y is open in the first frame.
  u.animator->SetController(other, 0);
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Y");
}

TEST_F(AnimatorTest, AnyStateTransitions) {
  auto c = std::make_shared<AnimatorController>("Any");
  c->AddBool("isRunning").AddBool("inAir").AddTrigger("stun");
  c->AddState("Idle", Hold("Idle", {0, 0, 0}))
      .AddState("Run", Hold("Run", {0, 0, 0}))
      .AddState("Stun", Hold("Stun", {0, 0, 0}))
      .AddState("Air", Hold("Air", {0, 0, 0}));
  c->AddTransition(AnimatorController::kAnyState, "Stun").OnTrigger("stun").Blend(0);
  c->AddTransition(AnimatorController::kAnyState, "Air").WhenTrue("inAir").Blend(0);
  c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0);
  Unit u(scene, c);

  u.animator->SetBool("isRunning", true);
  Step(2);
  ASSERT_EQ(u.animator->currentStateName(), "Run");
  u.animator->SetTrigger("stun");
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Stun");
  StepFor(0.5f);
  // The clip is 1 s long, so half a second of playing gives a normalized time near 0.5. The
  // restart below has to bring it back to about one frame, 0.017.
  EXPECT_GT(u.animator->normalizedTime(), 0.45f);
  // A second trigger restarts the state it leads to.
  u.animator->SetTrigger("stun");
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Stun");
  EXPECT_LT(u.animator->normalizedTime(), 0.05f);
  EXPECT_FALSE(u.animator->IsTriggerSet("stun"));

  // A flag-only way from any state enters once and then lets the state play on.
  u.animator->SetBool("inAir", true);
  Step();
  EXPECT_EQ(u.animator->currentStateName(), "Air");
  // The flag stays true here, so entering Air again in each frame would keep the time near 0. A
  // time above 0.45 shows that the state is left to play.
  StepFor(0.5f);
  EXPECT_EQ(u.animator->currentStateName(), "Air");
  EXPECT_GT(u.animator->normalizedTime(), 0.45f);
}

// ---------------------------------------------------------------- events

struct EventCase {
  const char* label;
  float clipLength;
  bool loop;
  Events events;
  float dt;
  float timeScale;
  int frames;
  std::vector<std::string> expected;
};

class EventTimingTest : public ::testing::TestWithParam<EventCase>, public AnimFixture {};

TEST_P(EventTimingTest, FiresOncePerCrossing) {
  const EventCase& k = GetParam();
  auto c = std::make_shared<AnimatorController>("Events");
  c->AddState("A", Hold("A", {0, 0, 0}, k.clipLength, k.loop, k.events));
  Unit u(scene, c);
  // The scale changes how much clip time a frame covers while dt stays the same: at scale 2 a
  // frame of 0.25 s plays half a second.
  Time::SetTimeScale(k.timeScale);
  Step(k.frames, k.dt);
  EXPECT_EQ(u.log->Names(), k.expected) << k.label;
}

// The end of a frame counts as crossed, its start does not. Eight frames of 0.25 s end at 2 s and
// already fire the start event of the third loop, hence three Steps. At double speed three frames
// cover 1.5 s and hit 0.5 and 1.5. In the short loop, 0.2 s crosses the event at 0.05 and 0.15.
// When paused, even the event at time 0 stays silent.
INSTANTIATE_TEST_SUITE_P(Cases, EventTimingTest,
                         ::testing::Values(EventCase{"one long frame crosses two events, in order",
                                                     1.0f,
                                                     true,
                                                     {{0.3f, "Shoot"}, {0.2f, "Hit"}},
                                                     1.0f / 3,
                                                     1,
                                                     1,
                                                     {"Hit", "Shoot"}},
                                           EventCase{"a short loop crossed twice in one frame",
                                                     0.1f,
                                                     true,
                                                     {{0.5f, "Hit"}},
                                                     0.2f,
                                                     1,
                                                     1,
                                                     {"Hit", "Hit"}},
                                           EventCase{"events at the start and before the wrap",
                                                     1.0f,
                                                     true,
                                                     {{0.0f, "Step"}, {0.95f, "Hit"}},
                                                     0.25f,
                                                     1,
                                                     8,
                                                     {"Step", "Hit", "Step", "Hit", "Step"}},
                                           EventCase{"a one-shot fires once however long it runs",
                                                     1.0f,
                                                     false,
                                                     {{0.5f, "Hit"}},
                                                     0.25f,
                                                     1,
                                                     12,
                                                     {"Hit"}},
                                           EventCase{"fast-forward doubles the rate",
                                                     1.0f,
                                                     true,
                                                     {{0.5f, "Hit"}},
                                                     0.25f,
                                                     2,
                                                     3,
                                                     {"Hit", "Hit"}},
                                           EventCase{"paused, nothing fires",
                                                     1.0f,
                                                     true,
                                                     {{0.0f, "Step"}, {0.5f, "Hit"}},
                                                     0.25f,
                                                     0,
                                                     20,
                                                     {}}));

TEST_F(AnimatorTest, EventsFireOnTheFrameThatCrossesThem) {
  auto c = std::make_shared<AnimatorController>("Loop");
  // 0.51 lies between frame 30 (0.5) and frame 31 (0.517), so rounding cannot shift the crossing
  // by a frame. Events on successive loops are then 60 frames apart.
  c->AddState("A", Hold("A", {0, 0, 0}, 1.0f, true, {{0.51f, "Hit"}}));
  Unit u(scene, c);
  StepFor(3.0f);
  ASSERT_EQ(u.log->Count("Hit"), 3);
  EXPECT_EQ(u.log->entries[1].frame - u.log->entries[0].frame, 60);
  EXPECT_EQ(u.log->entries[2].frame - u.log->entries[1].frame, 60);
}

// Seconds between successive events of a half-second loop run for 30 s, at a tempo spread.
std::vector<float> HitIntervals(float spread, uint64_t seed) {
  AnimFixture f;
  f.scene.random().Seed(seed);
  auto c = std::make_shared<AnimatorController>("Loop");
  c->AddState("A", Hold("A", {0, 0, 0}, 0.5f, true, {{0.5f, "Hit"}}));
  Unit u(f.scene, c);
  u.animator->loopTempoSpread = spread;
  f.StepFor(30.0f);
  std::vector<float> out;
  for (size_t i = 1; i < u.log->entries.size(); ++i)
    out.push_back(static_cast<float>(u.log->entries[i].frame - u.log->entries[i - 1].frame) /
                  60.0f);
  return out;
}

TEST(AnimatorTempo, LoopCyclesRunLongOrShortAroundTheClipLength) {
  const std::vector<float> even = HitIntervals(0, 5);
  ASSERT_GT(even.size(), 50u);
  for (float d : even) EXPECT_NEAR(d, 0.5f, 1.5f / 60.0f);

  const std::vector<float> varied = HitIntervals(0.2f, 5);
  ASSERT_GT(varied.size(), 45u);
  float lo = 1, hi = 0, sum = 0;
  for (float d : varied) {
    lo = std::min(lo, d);
    hi = std::max(hi, d);
    sum += d;
  }
  // Each cycle within the spread (a frame either way), the spread used, the mean kept.
  EXPECT_GE(lo, 0.4f - 1.5f / 60.0f);
  EXPECT_LE(hi, 0.6f + 1.5f / 60.0f);
  EXPECT_LT(lo, 0.44f);
  EXPECT_GT(hi, 0.56f);
  EXPECT_NEAR(sum / static_cast<float>(varied.size()), 0.5f, 0.02f);
  // Drawn from the scene's seeded numbers: the same seed gives the same beat, another does not.
  EXPECT_EQ(HitIntervals(0.2f, 5), varied);
  EXPECT_NE(HitIntervals(0.2f, 6), varied);
}

TEST_F(AnimatorTest, DisablingFreezesPoseAndEvents) {
  auto clip = std::make_shared<AnimationClip>("Swing", 1.0f, true);
  clip->Rotate("Arm", 0, {0, 0, 0}, Ease::Linear).Rotate("Arm", 0.5f, {0, 0, 90}, Ease::Linear);
  clip->AddEvent(0.5f, "Hit");
  auto c = std::make_shared<AnimatorController>("Swing");
  c->AddState("A", clip);
  Unit u(scene, c);
  // Fifteen frames make 0.25 s, which leaves the arm half way through its swing and the event
  // still ahead.
  Step(15, 1.0f / 60);  // a quarter of the way
  const Quaternion frozen = u.arm->localRotation();
  u.animator->SetEnabled(false);
  StepFor(2.0f);
  EXPECT_EQ(u.log->Count("Hit"), 0);
  EXPECT_LT(AngleBetween(u.arm->localRotation(), frozen), 1e-4f);
  EXPECT_NEAR(u.animator->normalizedTime(), 0.25f, 1e-4f);

  u.animator->SetEnabled(true);
  // Play resumes at 0.25 and reaches 0.55, crossing the event once. Had time run on while
  // disabled, the position would have been checked wrong above.
  StepFor(0.3f);
  EXPECT_EQ(u.log->Count("Hit"), 1);
}

TEST_F(AnimatorTest, EventsOfAStateLeftBeforeThemNeverFire) {
  auto c = std::make_shared<AnimatorController>("Skip");
  c->AddTrigger("go");
  c->AddState("A", Hold("A", {0, 0, 0}, 1.0f, true, {{0.5f, "Hit"}}))
      .AddState("B", Hold("B", {0, 0, 0}));
  c->AddTransition("A", "B").OnTrigger("go").Blend(0.3f);
  Unit u(scene, c);
  StepFor(0.4f);
  u.animator->SetTrigger("go");
  // The 0.3 s fade starts at 0.4 s, so A is still part of the blend when its event at 0.5 would
  // come up. A state being faded out fires nothing.
  StepFor(2.0f);
  EXPECT_EQ(u.log->Count("Hit"), 0);
}

// A frame of 0.3 s crosses both events of a state, at 0.1 and 0.2. The first one disables the
// animator or plays another state, and the second must then be dropped.
TEST_F(AnimatorTest, AnEventThatStopsOrRedirectsTheAnimatorEndsTheFrame) {
  auto c = std::make_shared<AnimatorController>("Reentry");
  c->AddState("A", Hold("A", {0, 0, 0}, 1.0f, true, {{0.1f, "Disable"}, {0.2f, "Hit"}}))
      .AddState("J", Hold("J", {0, 0, 0}, 1.0f, true, {{0.1f, "Jump"}, {0.2f, "Hit"}}))
      .AddState("B", Hold("B", {0, 0, 90}));
  Unit u(scene, c);
  Step(1, 0.3f);
  EXPECT_EQ(u.log->Names(), (std::vector<std::string>{"Disable"}));
  EXPECT_FALSE(u.animator->enabled());

  u.log->entries.clear();
  u.animator->SetEnabled(true);
  u.animator->Play("J");
  Step(1, 0.3f);
  EXPECT_EQ(u.log->Names(), (std::vector<std::string>{"Jump"}));
  EXPECT_EQ(u.animator->currentStateName(), "B");
  // The jump happened while events were being fired, so the arm's pose is checked after one more
  // frame.
  Step();
  EXPECT_LT(u.ArmAngle({0, 0, 90}), 0.01f);
}

// ---------------------------------------------------------------- controllers

TEST_F(AnimatorTest, SwappingTheSetStartsItsDefaultStateAndDefaults) {
  auto a = std::make_shared<AnimatorController>("Unarmed");
  a->AddBool("f");
  a->AddState("A1", Hold("A1", {0, 0, 0})).AddState("A2", Hold("A2", {0, 0, 80}));
  a->AddTransition("A1", "A2").WhenTrue("f").Blend(0);
  auto b = std::make_shared<AnimatorController>("Sword");
  b->AddBool("g", true);
  b->AddState("B1", Hold("B1", {0, 0, 0}));
  b->AddState("B2", nullptr);  // leaves the arm alone
  // Overrides the first state added, which would otherwise be a likely start; B1 is there to tell
  // the two apart.
  b->SetDefaultState("B2");
  Unit u(scene, a);
  u.animator->SetBool("f", true);
  Step(3);
  ASSERT_EQ(u.animator->currentStateName(), "A2");
  ASSERT_LT(u.ArmAngle({0, 0, 80}), 0.01f);

  u.animator->SetController(b);
  EXPECT_EQ(u.animator->currentStateName(), "B2");
  EXPECT_TRUE(u.animator->GetBool("g"));
  EXPECT_NEAR(u.animator->normalizedTime(), 0, 1e-6f);
  // The arm the old set held fades back to rest, then is no longer touched.
  Step();
  EXPECT_GT(u.ArmAngle({0, 0, 0}), 1.0f);
  StepFor(Animator::kSwapBlend + 0.05f);
  EXPECT_LT(u.ArmAngle({0, 0, 0}), 0.01f);
  // Turned from outside, as other code might do. The state has no clip, so once the blend is over
  // this rotation must survive further frames.
  u.arm->SetLocalEulerAngles({0, 30, 0});
  Step(5);
  EXPECT_LT(u.ArmAngle({0, 30, 0}), 0.01f);
}

// The name is missing from two states but reported once. Validate finds it without playing; at run
// time the program stops when the event at 0.4 is reached.
TEST_F(AnimatorTest, ValidateNamesEventsTheObjectDoesNotOffer) {
  auto c = std::make_shared<AnimatorController>("Missing");
  c->AddState("A", Hold("A", {0, 0, 0}, 1.0f, true, {{0.2f, "Hit"}, {0.4f, "Hit_Hammer"}}))
      .AddState("B", Hold("B", {0, 0, 0}, 1.0f, true, {{0.1f, "Hit_Hammer"}, {0.5f, "Shoot"}}));
  Unit u(scene, c);
  EXPECT_EQ(c->Validate(*u.object), (std::vector<std::string>{"Hit_Hammer"}));
  EXPECT_DEATH(StepFor(0.5f), "Hit_Hammer");
}

TEST_F(AnimatorTest, MisnamedParametersStopTheProgram) {
  auto c = std::make_shared<AnimatorController>("Names");
  c->AddBool("isRunning").AddTrigger("grab");
  c->AddState("Idle", nullptr);
  Unit u(scene, c);
  // EXPECT_DEATH runs its statement in a child process, so the animator here is unchanged for the
  // next check. The second argument must match the error output, which ties each stop to its
  // cause.
  EXPECT_DEATH(u.animator->SetBool("isRuning", true), "isRuning");
  EXPECT_DEATH(u.animator->SetTrigger("isRunning"), "flag, not a trigger");
  EXPECT_DEATH(u.animator->SetBool("grab", true), "trigger, not a flag");
  EXPECT_DEATH(u.animator->Play("Jump"), "Jump");
  EXPECT_DEATH(c->AddTransition("Idle", "Idle").WhenTrue("isRuning"), "isRuning");
  EXPECT_DEATH(c->AddTransition("Idle", "Nowhere"), "Nowhere");
}

// ---------------------------------------------------------------- sampling and blending

TEST_F(AnimatorTest, SamplingIsRelativeToRestAndSlerpsBetweenKeys) {
  auto clip = std::make_shared<AnimationClip>("Keys", 1.0f, false);
  clip->Rotate("Arm", 0, {0, 0, 0}, Ease::Linear).Rotate("Arm", 1, {0, 90, 0}, Ease::Linear);
  clip->Move("Arm", 0, {0, 0, 0}, Ease::Linear).Move("Arm", 1, {0, 1, 0}, Ease::Linear);
  clip->Scale("Arm", 0, {1, 1, 1}, Ease::Linear).Scale("Arm", 1, {3, 3, 3}, Ease::Linear);
  auto c = std::make_shared<AnimatorController>("Keys");
  c->AddState("S", clip);
  GameObject& g = scene.CreateObject("Unit");
  Transform& arm = scene.CreateObject("Arm", &g.transform()).transform();
  const Quaternion rest = Quaternion::Euler(20, 0, 0);
  arm.SetLocalRotation(rest);
  arm.SetLocalPosition({0.5f, 0, 0});
  arm.SetLocalScale({2, 2, 2});
  Animator& animator = g.AddComponent<Animator>(c);

  // The second argument is the normalized start time; a frame with dt 0 then writes the pose for
  // exactly that point.
  animator.Play("S", 0.5f);
  Step(1, 0);  // pose without advancing
  EXPECT_LT(AngleBetween(arm.localRotation(), rest * Quaternion::Euler(0, 45, 0)), 0.01f);
  EXPECT_NEAR(arm.localPosition().y, 0.5f, 1e-5f);
  EXPECT_NEAR(arm.localPosition().x, 0.5f, 1e-5f);
  EXPECT_NEAR(arm.localScale().x, 4.0f, 1e-5f);
  // Past the end a one-shot holds its last key.
  animator.Play("S", 3.0f);
  Step(1, 0);
  EXPECT_LT(AngleBetween(arm.localRotation(), rest * Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST(AnimationClipTest, EasingAndTheLoopWrap) {
  AnimationClip eased("Eased", 1.0f, false);
  eased.Rotate("Arm", 0, {0, 0, 0}).Rotate("Arm", 1, {0, 0, 90}, Ease::InOut);
  const AnimationClip::Curve& e = *eased.FindCurve("Arm");
  EXPECT_LT(AngleBetween(eased.SampleRotation(e, 0.5f), Quaternion::Euler(0, 0, 45)), 0.01f);
  // Smoothstep(0.25) = 0.15625 of the way.
  EXPECT_LT(AngleBetween(eased.SampleRotation(e, 0.25f), Quaternion::Euler(0, 0, 14.0625f)), 0.01f);

  // A loop with no closing key travels from its last key back to the first across the wrap.
  AnimationClip loop("Loop", 1.0f, true);
  loop.Rotate("Arm", 0, {0, 0, 0}, Ease::Linear).Rotate("Arm", 0.5f, {0, 0, 90}, Ease::Linear);
  const AnimationClip::Curve& l = *loop.FindCurve("Arm");
  // 0.75 is half way from the last key at 0.5 to the wrap at 1, so the arm is half way back. 1.25
  // wraps to 0.25, half way out, and gives the same angle.
  EXPECT_LT(AngleBetween(loop.SampleRotation(l, 0.75f), Quaternion::Euler(0, 0, 45)), 0.01f);
  EXPECT_LT(AngleBetween(loop.SampleRotation(l, 1.25f), Quaternion::Euler(0, 0, 45)), 0.01f);
  EXPECT_LT(AngleBetween(loop.SampleRotation(l, 1.0f), Quaternion::identity()), 0.01f);
}

// The textbook slerp, worked out afresh for every sample: what a clip's kept ways between keys
// must reproduce to the bit, so that keeping them changes no pose a battle reads.
Quaternion FreshSlerp(Quaternion a, Quaternion b, float t) {
  float d = Quaternion::Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f)
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  const float theta = Mathf::Acos(d), s = Mathf::Sin(theta);
  const float wa = Mathf::Sin((1 - t) * theta) / s, wb = Mathf::Sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .normalized();
}

TEST(AnimationClipTest, SamplesGiveTheBitsOfAFreshSlerpBetweenTheirKeys) {
  // Keys added out of order (the middle one last, re-keyed once), one nearly equal pair that
  // blends linearly, and one more than half a turn away, whose way goes round the short side.
  AnimationClip loop("Loop", 2.0f, true);
  loop.Rotate("Arm", 0, {10, 0, 0}, Ease::Linear)
      .Rotate("Arm", 1.5f, {-170, 40, 200}, Ease::In)
      .Rotate("Arm", 0.5f, {10.01f, 0, 0}, Ease::Out)
      .Rotate("Arm", 1.0f, {0, 0, 0})
      .Rotate("Arm", 1.0f, {80, 0, 30}, Ease::InOut);
  const AnimationClip::Curve& c = *loop.FindCurve("Arm");
  ASSERT_EQ(c.rotation.size(), 4u);
  struct Case {
    float time;
    int from, to;  // key indices
  };
  const Case cases[] = {{0.2f, 0, 1},
                        {0.75f, 1, 2},
                        {1.2f, 2, 3},
                        {1.75f, 3, 0},  // across the wrap
                        {3.3f, 2, 3}};  // a later cycle
  for (const Case& k : cases) {
    const auto& from = c.rotation[k.from];
    const auto& to = c.rotation[k.to];
    const float local = Mathf::Repeat(k.time, 2.0f);
    const float span = k.to > k.from ? to.time - from.time : to.time + 2.0f - from.time;
    const float f = AnimationClip::ApplyEase(to.ease, (local - from.time) / span);
    const Quaternion want = FreshSlerp(from.value, to.value, f);
    const Quaternion got = loop.SampleRotation(c, k.time);
    EXPECT_EQ(got, want) << "at " << k.time;
    EXPECT_EQ(std::signbit(got.w), std::signbit(want.w)) << "at " << k.time;
  }
  // On a key the key itself.
  EXPECT_EQ(loop.SampleRotation(c, 1.5f), c.rotation[3].value);
}

TEST_F(AnimatorTest, CrossFadeBlendsFromTheLastPoseIntoTheNewState) {
  auto a = std::make_shared<AnimationClip>("A", 1.0f, true);
  a->Rotate("Arm", 0, {0, 0, 60}).Rotate("Leg", 0, {40, 0, 0});
  auto c = std::make_shared<AnimatorController>("Fade");
  c->AddTrigger("go");
  c->AddState("A", a).AddState("B", Hold("B", {0, 0, 0}));
  c->AddTransition("A", "B").OnTrigger("go").Blend(0.2f);
  Unit u(scene, c);
  Transform& leg = scene.CreateObject("Leg", &u.object->transform()).transform();
  // The leg was created after the animator had looked up its parts, so they have to be looked up
  // again.
  u.animator->Rebind();
  Step(3, 0.05f);
  ASSERT_LT(u.ArmAngle({0, 0, 60}), 0.01f);

  u.animator->SetTrigger("go");
  // The fade lasts 0.2 s and each frame is 0.05 s, so a quarter is done: 60 degrees towards 0
  // gives 45, then 30 after the next frame. Four frames complete it.
  Step(1, 0.05f);  // a quarter through the fade
  EXPECT_TRUE(u.animator->isInTransition());
  EXPECT_LT(u.ArmAngle({0, 0, 45}), 0.05f);
  Step(1, 0.05f);  // half way
  EXPECT_LT(u.ArmAngle({0, 0, 30}), 0.05f);
  // The leg B does not animate heads back to rest alongside.
  EXPECT_LT(AngleBetween(leg.localRotation(), Quaternion::Euler(20, 0, 0)), 0.05f);
  Step(2, 0.05f);
  EXPECT_FALSE(u.animator->isInTransition());
  EXPECT_LT(u.ArmAngle({0, 0, 0}), 0.01f);
  EXPECT_LT(AngleBetween(leg.localRotation(), Quaternion::identity()), 0.01f);
  // Once it is back at rest the animator lets it be.
  leg.SetLocalEulerAngles({0, 0, 15});
  Step(3, 0.05f);
  EXPECT_LT(AngleBetween(leg.localRotation(), Quaternion::Euler(0, 0, 15)), 0.01f);
}

// A rig whose pose something else reads fades by the exact slerp, bit for bit; a rig only the
// picture reads (culled by the cameras) may take the cheaper blend, which stays on the same arc
// near the slerp and lands on the same end pose.
TEST_F(AnimatorTest, FadesAreExactSlerpsExceptOnRigsOnlyThePictureReads) {
  struct Case {
    const char* name;
    AnimatorCullingMode mode;
    bool exact;
  };
  for (const Case& k : {Case{"read by the game", AnimatorCullingMode::AlwaysAnimate, true},
                        Case{"drawn only", AnimatorCullingMode::CullUpdateTransforms, false}}) {
    SCOPED_TRACE(k.name);
    auto c = std::make_shared<AnimatorController>("Fade");
    c->AddTrigger("go");
    c->AddState("A", Hold("A", {0, 0, 80})).AddState("B", Hold("B", {30, 0, -10}));
    c->AddTransition("A", "B").OnTrigger("go").Blend(0.2f);
    Unit u(scene, c);
    u.animator->cullingMode = k.mode;
    Step(2, 0.05f);
    const Quaternion from = u.arm->localRotation();
    const Quaternion to = Quaternion::Euler(30, 0, -10);
    u.animator->SetTrigger("go");
    Step(1, 0.05f);
    const Quaternion slerp = Quaternion::Slerp(from, to, 0.05f / 0.2f).normalized();
    if (k.exact) {
      EXPECT_EQ(u.arm->localRotation(), slerp);
    } else {
      EXPECT_LT(AngleBetween(u.arm->localRotation(), slerp), 2.0f);
      EXPECT_GT(AngleBetween(u.arm->localRotation(), from), 10.0f);  // it did move
    }
    Step(4, 0.05f);
    EXPECT_FALSE(u.animator->isInTransition());
    EXPECT_LT(AngleBetween(u.arm->localRotation(), to), 1e-3f);
    scene.Destroy(*u.object);
    Step(1, 0.05f);
  }
}

}  // namespace

// A rig culled out of view keeps its clock and events but not its pose; it is posed again on
// the first frame a camera sees it, and before it is switched off (a ragdoll takes over then).
TEST_F(AnimatorTest, CulledRigKeepsTimeAndEventsAndCatchesUpItsPose) {
  // The views depend on the screen's shape, so it is fixed here instead of left to an earlier
  // test.
  Screen::SetSize(720, 1280);
  GameObject& camObject = scene.CreateObject("Camera");
  camObject.transform().SetPosition({0, 0, -10});  // looking along +z at the origin
  Camera& cam = camObject.AddComponent<Camera>();
  cam.farClipPlane = 100;

  auto c = std::make_shared<AnimatorController>("Swing");
  c->AddBool("isRunning");
  c->AddState("Idle", Hold("Idle", {0, 0, 0}, 1.0f, true, {{0.5f, "Hit"}}))
      .AddState("Run", Hold("Run", {0, 0, 90}));
  c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0);
  // Three rigs share one controller. The first two cull their pose and differ in position; the
  // third stands behind the camera with the default mode.
  Unit seen(scene, c), unseen(scene, c), always(scene, c);
  for (Unit* u : {&seen, &unseen})
    u->animator->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
  unseen.object->transform().SetPosition({0, 0, -30});  // behind the camera
  always.object->transform().SetPosition({0, 0, -30});
  Step(40);  // past the event at half a second
  for (Unit* u : {&seen, &unseen, &always}) {
    // Firing the event is separate from posing, so the rigs behind the camera log the same single
    // Hit.
    EXPECT_EQ(u->log->Names(), std::vector<std::string>{"Hit"});
    u->animator->SetBool("isRunning", true);
  }
  Step();
  for (Unit* u : {&seen, &unseen, &always}) EXPECT_EQ(u->animator->currentStateName(), "Run");
  EXPECT_LT(seen.ArmAngle({0, 0, 90}), 0.01f);
  EXPECT_LT(always.ArmAngle({0, 0, 90}), 0.01f);  // the default poses whatever the cameras see
  EXPECT_GT(unseen.ArmAngle({0, 0, 90}), 80.0f);  // still at rest: nobody saw it change

  // Into the view: posed that frame.
  unseen.object->transform().SetPosition({0, 0, 5});
  Step();
  EXPECT_LT(unseen.ArmAngle({0, 0, 90}), 0.01f);

  // Out again and back to idle, then switched off unseen: the frozen pose is the true one.
  unseen.object->transform().SetPosition({0, 0, -30});
  // The flag is cleared before the jump, as Idle would otherwise go straight back to Run in the
  // next frame.
  unseen.animator->SetBool("isRunning", false);
  unseen.animator->Play("Idle");
  Step();
  EXPECT_GT(unseen.ArmAngle({0, 0, 0}), 80.0f);
  // Disabling writes the overdue pose in the call itself, with no frame in between.
  unseen.animator->SetEnabled(false);
  EXPECT_LT(unseen.ArmAngle({0, 0, 0}), 0.01f);

  // A scene without a camera sees everything.
  camObject.SetActive(false);
  unseen.animator->SetEnabled(true);
  unseen.animator->Play("Run");
  Step();
  EXPECT_LT(unseen.ArmAngle({0, 0, 90}), 0.01f);
}

// Seen from afar, a rig that only the picture reads is posed on every n-th frame, rigs taking
// their turns; into view, or switched off, it is posed at once with the true pose.
TEST_F(AnimatorTest, FarRigsArePosedOnStaggeredFramesAndCatchUp) {
  Screen::SetSize(720, 1280);
  GameObject& camObject = scene.CreateObject("Camera");
  camObject.transform().SetPosition({0, 0, -10});  // looking along +z
  Camera& cam = camObject.AddComponent<Camera>();
  cam.farClipPlane = 500;

  auto clip = std::make_shared<AnimationClip>("Swing", 1.0f, true);
  clip->Rotate("Arm", 0, {0, 0, 0}, Ease::Linear).Rotate("Arm", 0.5f, {0, 0, 90}, Ease::Linear);
  auto c = std::make_shared<AnimatorController>("Swing");
  c->AddState("Swing", clip);
  struct Rig {
    const char* name;
    float z;  // the camera stands at -10
    int every;
    AnimatorCullingMode mode = AnimatorCullingMode::CullUpdateTransforms;
    float fullRateDistance = 30;
  };
  const Rig rigs[] = {
      {"near", 5, 1},
      {"twice as far as the full rate", 45, 2},
      {"far", 60, 3},
      {"far, next turn", 60, 3},
      {"farthest", 400, Animator::kMaxPoseInterval},
      {"far, always animated", 60, 1, AnimatorCullingMode::AlwaysAnimate},
      {"far, full rate asked", 60, 1, AnimatorCullingMode::CullUpdateTransforms, 0},
  };
  std::vector<std::unique_ptr<Unit>> units;
  for (const Rig& r : rigs) {
    units.push_back(std::make_unique<Unit>(scene, c));
    units.back()->object->transform().SetPosition({0, 0, r.z});
    units.back()->animator->cullingMode = r.mode;
    units.back()->animator->fullRateDistance = r.fullRateDistance;
  }
  Step(2);
  const int frames = 12;
  std::vector<std::vector<int>> posedOn(units.size());
  for (int f = 0; f < frames; ++f) {
    std::vector<Quaternion> before;
    for (const auto& u : units) before.push_back(u->arm->localRotation());
    Step();
    for (size_t i = 0; i < units.size(); ++i)
      if (!(units[i]->arm->localRotation() == before[i])) posedOn[i].push_back(f);
  }
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_EQ(static_cast<int>(posedOn[i].size()), frames / rigs[i].every) << rigs[i].name;
    for (size_t k = 1; k < posedOn[i].size(); ++k)
      EXPECT_EQ(posedOn[i][k] - posedOn[i][k - 1], rigs[i].every) << rigs[i].name;
  }
  EXPECT_NE(posedOn[2][0], posedOn[3][0]) << "neighbours share their turn";

  // Out of view and back in far away: posed on the frame it is seen again, turn or not.
  for (size_t i : {2u, 3u}) units[i]->object->transform().SetPosition({0, 0, -30});
  Step(2);
  for (size_t i : {2u, 3u}) units[i]->object->transform().SetPosition({0, 0, 60});
  const Quaternion seen2 = units[2]->arm->localRotation(), seen3 = units[3]->arm->localRotation();
  Step();
  EXPECT_FALSE(units[2]->arm->localRotation() == seen2);
  EXPECT_FALSE(units[3]->arm->localRotation() == seen3);

  // Switched off between its turns, the far rig freezes in the pose of that moment, the same as
  // its always-animated neighbour at the same clock.
  Step(1);
  units[4]->animator->SetEnabled(false);
  units[5]->animator->SetEnabled(false);
  EXPECT_EQ(units[4]->arm->localRotation(), units[5]->arm->localRotation());
  Screen::SetSize(0, 0);
}

TEST(AnimatorCulling, PoseIntervalGrowsWithDistanceUpToItsCap) {
  Time::Reset();
  Scene scene(1);
  Animator& a = scene.CreateObject("Rig").AddComponent<Animator>();
  a.fullRateDistance = 20;
  const std::pair<float, int> cases[] = {{0, 1},  {19.9f, 1}, {20, 2},
                                         {39, 2}, {40, 3},    {1e6f, Animator::kMaxPoseInterval}};
  for (const auto& [distance, every] : cases)
    EXPECT_EQ(a.PoseInterval(distance), every) << distance;
  a.fullRateDistance = 0;
  EXPECT_EQ(a.PoseInterval(1e6f), 1);
}

TEST(AnimatorCulling, SphereMeetsTheViewOfPerspectiveAndFlatCameras) {
  Time::Reset();
  Screen::SetSize(720, 1280);
  Scene scene(1);
  GameObject& g = scene.CreateObject("Camera");
  Camera& cam = g.AddComponent<Camera>();  // at the origin looking along +z, 60 degrees high
  cam.farClipPlane = 50;
  struct Case {
    Vector3 center;
    float radius;
    bool seen;
  };
  // Half the 60-degree view is 30 degrees, so the edge is at 20 * 0.577 = 11.5. A sphere of radius
  // 1 centred 0.5 above it still reaches in; at 3 above it does not.
  const float edgeY = 20 * std::tan(30 * Mathf::kDeg2Rad);  // top edge of the view at depth 20
  const Case cases[] = {
      {{0, 0, 20}, 1, true},             // straight ahead
      {{0, 0, -5}, 1, false},            // behind
      {{0, 0, -0.5f}, 1, true},          // behind, but reaching past the near plane
      {{0, 0, 60}, 1, false},            // past the far plane
      {{0, edgeY + 0.5f, 20}, 1, true},  // just over the top edge, touching it
      {{0, edgeY + 3.0f, 20}, 1, false},
      {{30, 0, 20}, 1, false},  // far off to the side (the view is narrow: portrait)
  };
  for (const Case& k : cases) {
    Time::BeginFrame(1.0f / 60.0f);  // views are taken once a frame
    EXPECT_EQ(Animator::AnyCameraSees(k.center, k.radius), k.seen)
        << k.center.x << " " << k.center.y << " " << k.center.z;
  }
  cam.orthographic = true;
  cam.orthographicSize = 10;  // 10 high each way, 5.6 wide each way on a portrait screen
  // Starts a new frame, since the view taken for the last one is still the perspective one. The
  // sphere at height 10.5 reaches down to 9.5 and is seen; the one at 8 to the side reaches in to
  // 7, outside the 5.6.
  Time::BeginFrame(1.0f / 60.0f);
  EXPECT_TRUE(Animator::AnyCameraSees({0, 10.5f, 5}, 1));
  EXPECT_FALSE(Animator::AnyCameraSees({8, 0, 5}, 1));
  Screen::SetSize(0, 0);
}
