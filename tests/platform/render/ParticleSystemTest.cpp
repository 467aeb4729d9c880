/*
 * Checks how a ParticleSystem behaves inside a running Scene: when it emits, plays, rests and
 * ends, and how its particles move, fade and shrink. The fixture owns the scene; Make adds a
 * silent system to it, the test sets fields and starts it with Play or Emit, and Step drives the
 * clock and the scene together. Time is state shared between tests, so it is reset before and
 * after each one. Tests that care only about how particles spawn read them straight after Emit,
 * with no frame run. The presets go through the same fixture as parameterised cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/core/AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticlePresets.h"
#include "platform/render/ParticleSystem.h"

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() { Time::Reset(); }
  ~ParticleTest() override { Time::Reset(); }
  void Step(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves first, so the frame that follows runs with this dt.
      Time::BeginFrame(dt);
      scene.RunFrame();
    }
  }
  // Built the way recipes build: fields are set before the object wakes.
  ParticleSystem& Make(bool playOnAwake = false) {
    scene.BeginConstruction();
    GameObject& g = scene.CreateObject("fx");
    auto& ps = g.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    // With no rate, the counts a test sees come only from the bursts, rate or Emit calls it adds
    // itself. The lifetime below is 30 frames at the default step.
    ps.rateOverTime = 0;
    ps.startLifetime = 0.5f;
    scene.EndConstruction();
    return ps;
  }
  // Systems returned by Make live here until the test ends. A test that calls Make in a loop
  // leaves the earlier systems in the scene, where Step still runs them, so each check must read
  // its own system.
  Scene scene;
};

TEST_F(ParticleTest, OneShotBurstPlaysThenEndsWhenTheLastParticleDies) {
  auto& ps = Make();
  ps.looping = false;
  ps.duration = 0.25f;
  ps.bursts = {{0, 12}};
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  Step(1);
  EXPECT_EQ(ps.particleCount(), 12);
  EXPECT_TRUE(ps.isPlaying());
  // 19 frames in all, about 0.32 s: past the 0.25 s duration but short of the 0.5 s lifetime, so
  // emitting and playing give different answers here.
  Step(18);  // 0.3 s: emission is over, particles (0.5 s) still alive
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 12);
  // 34 frames in all, about 0.57 s.
  Step(15);  // past 0.5 s
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, AnIdleSystemRestsAndPlayOrEmitWakesIt) {
  auto& ps = Make();
  ps.looping = false;
  ps.duration = 0.25f;
  ps.bursts = {{0, 5}};
  EXPECT_TRUE(ps.updateResting());  // built unplayed: nothing to step
  Step(1);
  EXPECT_TRUE(ps.updateResting());

  ps.Play();
  // Read with no frame in between: Play itself has to end the rest, not the next update.
  EXPECT_FALSE(ps.updateResting());
  Step(1);
  EXPECT_EQ(ps.particleCount(), 5);
  Step(40);  // the burst has lived its 0.5 s
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.updateResting());

  // Particles emitted by hand while resting still age and die.
  ps.Emit(3);
  Step(1);
  ASSERT_EQ(ps.particleCount(), 3);
  // A count of 3 alone would also hold if the system were still asleep; an age above zero shows
  // that the frame really stepped it.
  EXPECT_GT(ps.particles()[0].age, 0.0f);
  Step(40);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.updateResting());

  // A second play bursts again, from the start of its cycle.
  ps.Play();
  Step(1);
  EXPECT_EQ(ps.particleCount(), 5);
  EXPECT_TRUE(ps.isPlaying());

  // Stopped and cleared, it rests at once; stopped alone, its particles still fade out.
  ps.Stop();
  EXPECT_FALSE(ps.updateResting());
  Step(40);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  Step(1);
  ps.Stop(true);
  EXPECT_TRUE(ps.updateResting());
}

TEST_F(ParticleTest, LoopingBurstsRepeatEveryCycleUntilStopped) {
  auto& ps = Make();
  ps.looping = true;
  ps.duration = 0.5f;
  ps.startLifetime = 10.0f;
  ps.bursts = {{0, 3}, {0.25f, 2}};
  ps.Play();
  // 59 frames are about 0.98 s, so bursts fall at 0, 0.25, 0.5 and 0.75 s: 3 + 2 + 3 + 2 = 10. One
  // more frame would reach 1.0 s, where the next cycle starts. The 10 s lifetime keeps deaths out
  // of the count.
  Step(59);  // two cycles of 0.5 s, stopping just short of the third
  EXPECT_EQ(ps.particleCount(), 10);
  EXPECT_TRUE(ps.isPlaying());
  ps.Stop();
  // An explicit Stop ends playing at once even with particles alive, unlike a one-shot that runs
  // out, which counts as playing until its last particle dies.
  EXPECT_FALSE(ps.isPlaying());
  Step(30);
  EXPECT_EQ(ps.particleCount(), 10);  // stopping lets live particles finish
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, RateOverTimeEmitsPerSecondRegardlessOfFrameLength) {
  for (float dt : {1.0f / 60.0f, 1.0f / 24.0f, 0.1f}) {
    auto& ps = Make();
    ps.startLifetime = 100.0f;
    ps.rateOverTime = 30;
    ps.duration = 5.0f;
    ps.Play();
    // 120, 48 or 20 frames, each 2 s in total, so 30 a second gives 60. The tolerance of one
    // allows for a fraction of a particle still owed at the end.
    const int frames = static_cast<int>(std::lround(2.0f / dt));
    Step(frames, dt);
    EXPECT_NEAR(ps.particleCount(), 60, 1) << "frame time " << dt;
  }
}

// A burst whose particles outlive its cycle, fired again as soon as it may (a loop, or a Play
// as soon as the last emission is over, as an attack clip replays a slash), keeps the bursts of
// several cycles in the air at once: the room taken at the first Play must hold them all.
TEST_F(ParticleTest, BurstsThatOutliveTheirCycleNeverGrowTheBuffer) {
  struct Case {
    bool looping;
    float duration, lifetime, dt;
  };
  for (const Case& k :
       {Case{false, 0.5f, 0.7f, 1.0f / 60.0f}, Case{false, 0.25f, 1.0f, 1.0f / 60.0f},
        Case{true, 0.5f, 1.2f, 1.0f / 60.0f}, Case{true, 0.3f, 0.45f, 0.1f},
        Case{false, 0.5f, 0.7f, 1.0f / 24.0f}}) {
    auto& ps = Make();
    ps.looping = k.looping;
    ps.duration = k.duration;
    // A range: each burst's particles die spread out between 60% and 100% of the longest lifetime.
    ps.startLifetime = {k.lifetime * 0.6f, k.lifetime};
    ps.bursts = {{0, 22}};
    ps.Play();
    // Counted from after the first Play, so the room that call takes is left out, while the frames
    // and the later Play calls must allocate nothing.
    const uint64_t before = AllocationCounter::Count();
    int most = 0;
    for (int i = 0; i < static_cast<int>(6.0f / k.dt); ++i) {
      Step(1, k.dt);
      most = std::max(most, ps.particleCount());
      // Only the one-shot cases get here, and they replay while older particles are still alive.
      // With a 0.25 s cycle and lifetimes up to 1 s, several bursts of 22 overlap.
      if (!ps.isEmitting()) ps.Play();
    }
    EXPECT_EQ(AllocationCounter::Count() - before, 0u)
        << "looping " << k.looping << ", cycle " << k.duration << " s, lifetime " << k.lifetime
        << " s, frame " << k.dt << " s: " << most << " alive at most";
    // Guards the test itself: without overlapping bursts, the allocation check would prove
    // nothing.
    EXPECT_GT(most, 22) << "the bursts of two cycles were never alive together";
  }
}

TEST_F(ParticleTest, EmitRespectsTheParticleCap) {
  auto& ps = Make();
  ps.maxParticles = 7;
  ps.Emit(20);
  EXPECT_EQ(ps.particleCount(), 7);
}

TEST_F(ParticleTest, ShapesEmitInsideTheirVolumeAndAlongTheirDirections) {
  struct Case {
    ParticleShape shape;
    std::function<void(const ParticleSystem::Particle&)> check;
  };
  const Case cases[] = {
      {ParticleShape::Sphere,
       [](const ParticleSystem::Particle& p) {
         EXPECT_LE(p.position.magnitude(), 2.0f + 1e-4f);
         // Moving straight out from the centre.
         if (p.position.magnitude() > 1e-3f) {
           // Very near the centre the direction outward is poorly defined, hence the guard above.
           // The start speed is at least 1, so the velocity can be normalised.
           EXPECT_GT(Vector3::Dot(p.position.normalized(), p.velocity.normalized()), 0.999f);
         }
       }},
      {ParticleShape::Cone,
       [](const ParticleSystem::Particle& p) {
         // Cone particles start on a disc of the given radius in the plane z = 0 and leave within
         // the angle of +z.
         EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
         EXPECT_LE(std::hypot(p.position.x, p.position.y), 2.0f + 1e-4f);
         EXPECT_LE(Vector3::Angle(p.velocity, Vector3::forward()), 30.0f + 1e-3f);
       }},
      {ParticleShape::Box,
       [](const ParticleSystem::Particle& p) {
         // Half of boxSize {3, 1, 4} on each axis, as the box is centred on the emitter.
         EXPECT_LE(std::fabs(p.position.x), 1.5f);
         EXPECT_LE(std::fabs(p.position.y), 0.5f);
         EXPECT_LE(std::fabs(p.position.z), 2.0f);
       }},
  };
  for (const Case& c : cases) {
    auto& ps = Make();
    ps.shape = c.shape;
    ps.radius = 2.0f;
    ps.angle = 30.0f;
    ps.boxSize = {3, 1, 4};
    ps.startSpeed = {1.0f, 4.0f};
    ps.Emit(300);
    for (const auto& p : ps.particles()) c.check(p);
  }
}

TEST_F(ParticleTest, SimulationSpaceDecidesWhetherParticlesFollowTheEmitter) {
  auto& local = Make();
  auto& world = Make();
  world.simulationSpace = ParticleSpace::World;
  for (auto* ps : {&local, &world}) {
    ps->startSpeed = 0.0f;
    // No speed and no radius put the particle exactly on the emitter, so its position shows
    // nothing but the choice of space.
    ps->radius = 0.0f;
    ps->startLifetime = 10.0f;
    ps->transform().SetPosition({1, 2, 3});
    ps->Emit(1);
    ps->transform().SetPosition({11, 2, 3});
  }
  // No frame has run since the move: WorldPosition must apply the emitter's present transform to a
  // local particle, giving x = 11, and leave the world one at x = 1.
  const Vector3 lp = local.WorldPosition(local.particles()[0]);
  const Vector3 wp = world.WorldPosition(world.particles()[0]);
  EXPECT_NEAR(lp.x, 11.0f, 1e-4f);
  EXPECT_NEAR(wp.x, 1.0f, 1e-4f);
}

TEST_F(ParticleTest, GravityAndDragShapeTheFlight) {
  auto& ps = Make();
  ps.simulationSpace = ParticleSpace::World;
  ps.startSpeed = 0.0f;
  ps.radius = 0;
  ps.startLifetime = 10.0f;
  ps.gravityModifier = 2.0f;
  ps.Emit(1);
  Step(30);  // 0.5 s
  // Twice gravity for half a second: 2 x 9.81 x 0.5 = 9.81 downwards.
  EXPECT_NEAR(ps.particles()[0].velocity.y, -9.81f, 0.05f);
  // 100 x 1/60 is about 1.67, more than the whole velocity in one step, so drag has to stop at
  // zero; unclamped, it would throw the particle back upwards.
  ps.drag = 100.0f;  // stops it dead within a step
  Step(1);
  EXPECT_NEAR(ps.particles()[0].velocity.magnitude(), 0.0f, 1e-4f);
}

TEST_F(ParticleTest, ColourAndSizeFollowTheirKeysOverLife) {
  auto& ps = Make();
  ps.startLifetime = 1.0f;
  ps.startSize = 2.0f;
  ps.startColorMin = ps.startColorMax = Color(1, 0.5f, 1, 1);
  ps.colorOverLifetime = {{0, Color(1, 1, 1, 1)}, {1, Color(0, 1, 1, 0)}};
  ps.sizeOverLifetime = {{0, 0.5f}, {0.5f, 1.0f}, {1, 0.0f}};
  ps.Emit(1);
  ps.Simulate(0.25f);
  const auto& p = ps.particles()[0];
  // A quarter of the way through life, red and alpha are 0.75 between their keys, and green is the
  // start colour's 0.5 times 1. Size is halfway from 0.5 to 1.0, so 0.75 of the start size 2.
  EXPECT_NEAR(ps.ColorAt(p).r, 0.75f, 1e-4f);
  EXPECT_NEAR(ps.ColorAt(p).g, 0.5f, 1e-4f);
  EXPECT_NEAR(ps.ColorAt(p).a, 0.75f, 1e-4f);
  EXPECT_NEAR(ps.SizeAt(p), 2.0f * 0.75f, 1e-4f);
  ps.Simulate(0.5f);
  // Now at 0.75 of life, halfway between the keys 1.0 and 0.0.
  EXPECT_NEAR(ps.SizeAt(ps.particles()[0]), 2.0f * 0.5f, 1e-4f);
}

TEST_F(ParticleTest, ActivationPlaysAndDeactivationClears) {
  auto& ps = Make(true);
  // Set after the system has woken and begun playing, so the rate must be read while running. Ten
  // frames at 60 a second make about ten particles.
  ps.rateOverTime = 60;
  Step(10);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_GT(ps.particleCount(), 0);
  ps.gameObject().SetActive(false);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
  ps.gameObject().SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(ParticleTest, PausedTimeFreezesTheEffect) {
  auto& ps = Make();
  ps.rateOverTime = 50;
  ps.Play();
  Step(6);
  const int n = ps.particleCount();
  Time::SetTimeScale(0);
  // A second of unscaled time would outlast the 0.5 s lifetime and emit some 50 more, so an
  // unchanged count means neither ageing nor emission went on.
  Step(60);
  EXPECT_EQ(ps.particleCount(), n);
  Time::SetTimeScale(1);
}

struct PresetCase {
  const char* name;
  void (*apply)(ParticleSystem&);
  bool loops;
};

// ParticleTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PresetTest : public ParticleTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetTest, EmitsVisibleParticlesAndEndsUnlessItLoops) {
  auto& ps = Make();
  GetParam().apply(ps);
  ps.Play();
  Step(12);
  ASSERT_GT(ps.particleCount(), 0) << GetParam().name;
  for (const auto& p : ps.particles()) {
    EXPECT_GT(ps.SizeAt(p), 0.0f);
    EXPECT_GT(p.lifetime, 0.0f);
  }
  EXPECT_EQ(ps.looping, GetParam().loops);
  // Six more seconds: a one-shot preset's duration and longest lifetime together must fit within
  // this, or the case fails.
  Step(60 * 6);
  EXPECT_EQ(ps.isPlaying(), GetParam().loops) << GetParam().name;
  if (!GetParam().loops) {
    EXPECT_EQ(ps.particleCount(), 0);
  }
}

// apply is a plain function pointer, so a lambda here cannot capture. The name becomes part of the
// test's name and must be unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, PresetTest,
    ::testing::Values(PresetCase{"Burst", [](ParticleSystem& p) { ParticlePresets::Burst(p); },
                                 false},
                      PresetCase{"Flames", ParticlePresets::Flames, true},
                      PresetCase{"Smoke", ParticlePresets::Smoke, true},
                      PresetCase{"Dust", ParticlePresets::Dust, false},
                      PresetCase{"Blood", ParticlePresets::Blood, false},
                      PresetCase{"Sparks", ParticlePresets::Sparks, false},
                      PresetCase{"Explosion", ParticlePresets::Explosion, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
