#pragma once
// What the battle benchmarks build alike: a scene whose physics steps are timed on their own, a
// match controller with the type damages, the ground and the game's effect pools, and a wave of
// landed soldiers from the game's own templates, each engaged by plain enemies standing around
// it. Each benchmark adds what it measures on top (card units, cars, props).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "army/BulletManagerSoldier.h"
#include "army/SoldierController.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/BattleEffects.h"
#include "scene/EnemyDummy.h"
#include "scene/Layers.h"
#include "scene/SoldierTemplates.h"

namespace BattleBench {

using Clock = std::chrono::steady_clock;

// One frame of 1/60 s: five fixed steps of 0.02 s every six frames.
inline constexpr float kFrame = 1.0f / 60.0f;
// The types the thrown soldiers fight with, in turn: every melee style and the bow.
inline constexpr int kTypes[] = {8, 7, 4, 1, 3, 6, 2, 5, 9};

struct PhysicsClock {
  Clock::time_point start;
  double seconds = 0;
};

// Two scene systems on either side of the physics world time its fixed steps.
class PhysicsClockStart : public SceneSystem {
 public:
  explicit PhysicsClockStart(PhysicsClock& c) : clock_(c) {}
  void FixedStep(float) override { clock_.start = Clock::now(); }

 private:
  PhysicsClock& clock_;
};

class PhysicsClockStop : public SceneSystem {
 public:
  explicit PhysicsClockStop(PhysicsClock& c) : clock_(c) {}
  void FixedStep(float) override {
    clock_.seconds += std::chrono::duration<double>(Clock::now() - clock_.start).count();
  }

 private:
  PhysicsClock& clock_;
};

struct Fight {
  PhysicsClock clock;  // outlives the scene whose systems write to it
  std::unique_ptr<Scene> scene;

  void Frame() {
    Time::BeginFrame(kFrame);
    scene->RunFrame();
  }
};

// What OpenField leaves standing: the match controller and the effect pools.
struct Field {
  GameManager& gm;
  BattleEffects::Pools pools;
};

// Resets the clocks and layers, makes the fight's scene with its timed physics world and, under
// construction, a match controller at `level` (type damages and nothing else of a match), the
// ground and the effect pools. The caller ends the construction once it has added its own.
inline Field OpenField(Fight& f, int level, bool running) {
  Time::Reset();
  Physics::ResetLayerCollisions();
  Layers::SetUpCollisions();
  f.scene = std::make_unique<Scene>(7, 1);
  Scene& scene = *f.scene;
  scene.AddSystem<PhysicsClockStart>(f.clock);
  PhysicsWorld::Of(scene);
  scene.AddSystem<PhysicsClockStop>(f.clock);

  scene.BeginConstruction();
  GameManager& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
  gm.SetEnabled(false);
  gm.currentLevel = level;
  gm.shadowLevel = level;
  gm.gameIsRunning = running;
  gm.cardDamages = {45, 60, 80, 120, 90, 70, 55, 65, 30};
  GameObject& ground = scene.CreateObject("Ground");
  ground.SetTag("Ground");
  ground.transform().SetPosition({0, -1, 60});
  ground.AddComponent<BoxCollider>().size = {400, 2, 400};
  const BattleEffects::Pools pools = BattleEffects::Build(scene);
  gm.dirtLandEffect = pools.dirtLand;
  return {gm, pools};
}

// The soldier models and the plain enemy recipe, wired to the field's pools; the enemies'
// health is endless, so nobody on that side ever falls.
struct Armies {
  std::vector<Template> soldiers;
  Template enemy;
};

inline Armies MakeArmies(const Field& field) {
  SoldierTemplates::Wiring sw;
  sw.gameManager = &field.gm;
  sw.landEffects = field.pools.landDust;
  sw.appearWeaponEnabler = field.pools.weaponAppear;
  sw.dodgeEnabler = field.pools.dodgeMarks;
  sw.bulletManagerSoldier = field.pools.arrows;
  std::vector<Template> models = SoldierTemplates::Models(sw);
  EnemyDummy::Wiring ew;
  ew.bloodEnabler = field.pools.blood;
  ew.damageEnabler = field.pools.damageNumbers;
  ew.maxHealth = 1e12f;
  return {std::move(models), EnemyDummy::Recipe(ew)};
}

// Where the wave lands: a loose block five wide.
inline Vector3 SoldierPlace(int i) {
  constexpr int kColumns = 5;
  return {-12 + 6.0f * (i % kColumns), 1, 60 + 6.0f * (i / kColumns)};
}

// The `i`-th soldier of the wave at its place, armed as a card's weapon arms it (a type of
// kTypes in turn), not landed yet.
inline SoldierController& ArmedSoldier(Scene& scene, const Armies& armies, int i) {
  GameObject& g = scene.Instantiate(armies.soldiers[i % armies.soldiers.size()], SoldierPlace(i),
                                    Quaternion::identity());
  SoldierController& s = *g.GetComponent<SoldierController>();
  const int type = kTypes[i % std::size(kTypes)];
  s.armyType = type;
  s.weapons[type - 1]->SetActive(true);
  if (type == s.spearArmyType) s.attackDis *= 2;
  if (type == s.arrowArmyType) s.attackDis *= 4;
  s.thisAnimator->SetController(s.soldierAnimatorControllers[type - 1], 0);
  return s;
}

// `count` enemies closing in around the soldier `s` standing at `at`, each its target; their
// places are added to `taken` when given.
inline void Surround(Scene& scene, const Armies& armies, SoldierController& s, Vector3 at,
                     int count, std::vector<Vector3>* taken = nullptr) {
  for (int k = 0; k < count; ++k) {
    const float angle = 6.2831853f * k / count;
    const Vector3 offset(std::sin(angle) * 2.0f, 0, std::cos(angle) * 2.0f);
    GameObject& e = scene.Instantiate(armies.enemy, at + offset, Quaternion::LookRotation(-offset));
    s.SetAttackTarget(&e.transform());
    if (taken) taken->push_back(at + offset);
  }
}

// The per-frame split every battle benchmark reports: physics_ms is the physics world's share
// (the Bullet step, transforms in and out, trigger and contact events), logic_ms all the rest.
// `total` is the seconds the measured frames took.
inline void ReportSplit(benchmark::State& state, const Fight& f, double total) {
  const double physics = f.clock.seconds;
  state.counters["physics_ms"] =
      benchmark::Counter(physics * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["logic_ms"] =
      benchmark::Counter((total - physics) * 1e3, benchmark::Counter::kAvgIterations);
}

// Runs the benchmark's frames and returns the seconds they took, the physics clock counting
// from zero over the same frames.
inline double MeasureFrames(benchmark::State& state, Fight& f) {
  f.clock.seconds = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    f.Frame();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  return total;
}

}  // namespace BattleBench
