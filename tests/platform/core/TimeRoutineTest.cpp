/*
 * Steps a scene with chosen frame times to check when coroutines, delayed calls by name and fixed
 * steps run, and what ends them. Small routines write to a log, a mark or a tick counter, while a
 * static live count shows whether their locals have been freed. The clock is global, so a test
 * that changes its scale or step relies on the fixture's reset. The last test stands apart and
 * covers the seeded random engine.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Debug.h"

namespace {

class Counter : public Component {
 public:
  int fixedSteps = 0;
  int fired = 0;
  std::vector<std::string>* log = nullptr;
  void FixedUpdate() override { ++fixedSteps; }
  void Fire() { ++fired; }
  void Other() {
    if (log) log->push_back("Other");
  }
  void Cancel() { CancelInvoke("Fire"); }
  // Invoke and HasCallable look methods up by the names in this table, so a method missing from it
  // can't be invoked by name. The table is static because the returned span only points at it.
  std::span<const Callable> Callables() const override {
    static const Callable table[] = {LEGION_CALLABLE(Counter, Fire),
                                     LEGION_CALLABLE(Counter, Other),
                                     LEGION_CALLABLE(Counter, Cancel)};
    return table;
  }
};

// Counts live instances so tests can see a routine's locals go away.
struct LiveCount {
  static inline int live = 0;
  LiveCount() { ++live; }
  // Copies count too, or their destructors would take the count below the number alive.
  LiveCount(const LiveCount&) { ++live; }
  ~LiveCount() { --live; }
};

// The mark stays 0 until the wait ends, so 0 reads as "still waiting". The guard lives in the
// coroutine's frame and so counts that frame.
Routine WaitThenMark(float seconds, int* mark) {
  LiveCount guard;
  co_await Seconds{seconds};
  *mark = Time::frameCount();
}

Routine Steps(std::vector<std::string>* log) {
  log->push_back("begin");
  co_await NextFrame{};
  log->push_back("frame");
  co_await EndOfFrame{};
  log->push_back("end");
  co_await FixedStep{};
  log->push_back("fixed");
}

Routine Inner(std::vector<std::string>* log) {
  log->push_back("inner-begin");
  co_await Seconds{0.05f};
  log->push_back("inner-end");
}

Routine Outer(std::vector<std::string>* log) {
  log->push_back("outer-begin");
  co_await Inner(log);
  log->push_back("outer-end");
}

// It has no end of its own: the guard goes away only when the suspended coroutine is destroyed.
Routine Forever(int* ticks) {
  LiveCount guard;
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

class RoutineTest : public testing::Test, public SceneFixture {
 protected:
  Counter& MakeCounter() { return scene.CreateObject("c").AddComponent<Counter>(); }
};

TEST_F(RoutineTest, RunsSynchronouslyToTheFirstWaitThenByKind) {
  std::vector<std::string> log;
  Counter& c = MakeCounter();
  c.StartCoroutine(Steps(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  Step(1, 0.01f);  // no fixed step yet (0.01 < 0.02)
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame", "end"}));
  // The second 0.01 fills the accumulator to 0.02, one whole fixed step, which ends the last wait.
  Step(1, 0.01f);
  EXPECT_EQ(log.back(), "fixed");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToCompletion) {
  std::vector<std::string> log;
  MakeCounter().StartCoroutine(Outer(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  // Four frames make 0.067 s, past the 0.05 s that Inner waits; Outer can go on only after Inner
  // has returned.
  Step(4);
  EXPECT_EQ(log,
            (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
  EXPECT_EQ(scene.routineCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleTwoHalvesWaitsInRealFrames) {
  int normal = 0, fast = 0;
  Counter& c = MakeCounter();
  c.StartCoroutine(WaitThenMark(1.0f, &normal));
  Step(120);
  ASSERT_GT(normal, 0);
  // Marks are frame numbers, so the count must start afresh for the two runs to compare.
  Time::Reset();
  Scene fastScene;
  Counter& f = fastScene.CreateObject("f").AddComponent<Counter>();
  Time::SetTimeScale(2);
  // Doubling the fixed step along with the scale keeps the number of fixed steps per real frame
  // unchanged.
  Time::SetFixedDeltaTime(0.04f);
  f.StartCoroutine(WaitThenMark(1.0f, &fast));
  for (int i = 0; i < 120 && fast == 0; ++i) {
    Time::BeginFrame(1.0f / 60);
    fastScene.RunFrame();
  }
  // One second takes about 60 frames at 1/60 s, but about 30 when each frame counts for 1/30 s.
  EXPECT_NEAR(fast, normal / 2.0, 1.0);
}

TEST_F(RoutineTest, PauseFreezesWaitsDelayedCallsAndFixedSteps) {
  int mark = 0;
  Counter& c = MakeCounter();
  c.StartCoroutine(WaitThenMark(0.1f, &mark));
  c.Invoke("Fire", 0.1f);
  Time::SetTimeScale(0);
  // With a step of zero no amount of time could use up the accumulator, so the scene must run no
  // fixed steps at all here.
  Time::SetFixedDeltaTime(0);
  Step(300);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(c.fired, 0);
  EXPECT_EQ(c.fixedSteps, 0);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
  // Ten frames give 0.167 s, enough for both 0.1 s waits, which still had their full time to run
  // after the pause.
  Step(10);
  EXPECT_GT(mark, 0);
  EXPECT_EQ(c.fired, 1);
  EXPECT_GT(c.fixedSteps, 0);
}

TEST_F(RoutineTest, FixedStepsFollowTheAccumulator) {
  Counter& c = MakeCounter();
  struct Case {
    float dt;
    int expected;  // total fixed steps after the frame
  };
  // 0.03 -> 1 (0.01 left over), 0.03 -> 3 total (0.06), 0.005 -> 3, 0.015 -> 4 (0.08).
  int i = 0;
  for (Case k : {Case{0.03f, 1}, Case{0.03f, 3}, Case{0.005f, 3}, Case{0.015f, 4}}) {
    Step(1, k.dt);
    EXPECT_EQ(c.fixedSteps, k.expected) << "frame " << i++;
  }
  // A long hitch is capped at a third of a second of game time.
  Step(1, 5.0f);
  // A third of a second holds 16 whole steps of 0.02 (16.7); the tolerance of 1 allows for the
  // remainder.
  EXPECT_NEAR(c.fixedSteps, 4 + 16, 1);
}

TEST_F(RoutineTest, StopAllAndDeactivationEndRoutinesAndFreeTheirLocals) {
  int ticks = 0;
  Counter& c = MakeCounter();
  c.StartCoroutine(Forever(&ticks));
  c.StartCoroutine(Forever(&ticks));
  EXPECT_EQ(LiveCount::live, 2);
  Step(2);
  // Each of the two routines ticks once on starting and once in each of 2 frames: 2 * 3 = 6.
  EXPECT_EQ(ticks, 6);
  c.StopAllCoroutines();
  EXPECT_EQ(LiveCount::live, 0);
  Step(2);
  EXPECT_EQ(ticks, 6);

  RoutineId id = c.StartCoroutine(Forever(&ticks));
  EXPECT_NE(id, 0u);
  // Deactivation ends the routine for good; activating the object again below doesn't resume it.
  c.gameObject().SetActive(false);
  EXPECT_EQ(LiveCount::live, 0);
  // Starting on an inactive object does nothing.
  EXPECT_EQ(c.StartCoroutine(Forever(&ticks)), 0u);
  EXPECT_EQ(LiveCount::live, 0);
  c.gameObject().SetActive(true);
  Step(2);
  EXPECT_EQ(ticks, 7);  // only the synchronous first run of the stopped one

  int m = 0;
  RoutineId one = c.StartCoroutine(WaitThenMark(0.05f, &m));
  c.StopCoroutine(one);
  EXPECT_EQ(LiveCount::live, 0);
}

TEST_F(RoutineTest, DestroyingTheOwnerWhileSuspendedFreesEverything) {
  int mark = 0;
  Counter& c = MakeCounter();
  c.StartCoroutine(WaitThenMark(10.0f, &mark));
  std::vector<std::string> log;
  c.StartCoroutine(Outer(&log));
  // Only WaitThenMark holds a guard; Outer and the Inner it awaits are covered by the routine
  // count.
  EXPECT_EQ(LiveCount::live, 1);
  scene.Destroy(c.gameObject());
  Step();
  EXPECT_EQ(LiveCount::live, 0);
  EXPECT_EQ(scene.routineCount(), 0u);
  Step(20);
  EXPECT_EQ(mark, 0);
}

// Unlike routines, delayed calls survive deactivation of their object; only its destruction or a
// cancel drops them.
TEST_F(RoutineTest, DelayedCallsFireWhileInactiveAndDieWithTheirObject) {
  Counter& c = MakeCounter();
  c.Invoke("Fire", 0.05f);
  c.gameObject().SetActive(false);
  Step(4);
  EXPECT_EQ(c.fired, 1);
  EXPECT_FALSE(c.IsInvoking("Fire"));

  Counter& d = MakeCounter();
  Ref<Counter> ref(d);
  d.Invoke("Fire", 0.05f);
  EXPECT_TRUE(d.IsInvoking("Fire"));
  scene.Destroy(d.gameObject());
  Step(10);  // would have fired; must not touch the dead component
  EXPECT_FALSE(ref);
}

TEST_F(RoutineTest, DelayedCallsRunInDueOrderAndCanCancelEachOther) {
  std::vector<std::string> log;
  Counter& c = MakeCounter();
  c.log = &log;
  c.Invoke("Other", 0.02f);
  c.Invoke("Fire", 0.03f);
  // Frame 1 ends at 0.017 s, so Cancel runs before Fire is due; Other, at 0.02 s, is left alone
  // and runs in frame 2.
  c.Invoke("Cancel", 0.01f);  // fires first, cancels Fire
  Step(5);
  EXPECT_EQ(c.fired, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"Other"}));
  // A zero delay still queues the call instead of running it inside Invoke, so the cancel without
  // a name can drop it.
  c.Invoke("Fire", 0);
  c.CancelInvoke();
  Step(2);
  EXPECT_EQ(c.fired, 0);
}

using RoutineDeathTest = RoutineTest;

TEST_F(RoutineDeathTest, AnUnregisteredNameIsAProgrammingError) {
  Counter& c = MakeCounter();
  // The death check runs the call in a child process, so the counter here is still usable
  // afterwards.
  EXPECT_DEATH(c.Invoke("WinDelay", 0.8f), "no callable named \"WinDelay\"");
  // Names must match whole: a prefix isn't enough.
  EXPECT_FALSE(c.gameObject().HasCallable("Fir"));
  EXPECT_TRUE(c.gameObject().HasCallable("Fire"));
}

TEST(Random, SeededEnginesRepeatAndStayInRange) {
  RandomEngine a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(3, 8);
    EXPECT_EQ(x, b.Range(3, 8));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 8);
    float f = a.Range(-1.0f, 1.0f);
    // Engine b makes every draw that a makes, even when the result is unused; skipping one would
    // put the two sequences out of step.
    b.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
    differs |= c.Range(0, 1000) != a.Range(0, 1000);
    b.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5);  // empty range gives its start
}

}  // namespace
