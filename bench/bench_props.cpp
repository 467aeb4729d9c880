// The heaviest level design's battle with its cars and a field of breakable props. A wave of
// 25 landed soldiers, built from the game's own soldier templates, each engaged by four plain
// enemies; the design's cars (the real recipe and the shipped values) circle the soldiers and
// fire their tracer bullets; the design's theme scatters its props over the field as the game
// does. Nobody ever falls (endless health, harmless bullets), so every frame is one of the same
// fight.
//
// Three states of the props, one benchmark each:
//   Intact     - props standing, their pieces inactive: the battle's own cost with cars.
//   Shattering - every prop broken at once at the start of the measured frames; the frames
//                measured are the first two seconds of flight, every piece awake.
//   AtRest     - every prop broken eight seconds before, so the pieces have landed and frozen;
//                the resting debris should cost next to nothing against Cleared, the same
//                battle with the props taken away instead (intact props block the cars' sight
//                and steering, so Intact is a different fight).
//
// One iteration is one frame of 1/60 s. Counters per frame: physics_ms (the Bullet step,
// transforms in and out, trigger and contact events), logic_ms (everything else);
// awake_pieces counts the pieces simulated when the measurement began.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "army/BulletManagerSoldier.h"
#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "enemies/BulletManagerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "enemies/PropController.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "scene/BattleEffects.h"
#include "scene/EnemyDummy.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/PropBuilder.h"
#include "scene/SoldierTemplates.h"
#include "scene/VehicleTemplates.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PhysicsClock {
  Clock::time_point start;
  double seconds = 0;
};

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

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTypes[] = {8, 7, 4, 1, 3, 6, 2, 5, 9};
constexpr int kSoldiers = 25;
constexpr int kEnemiesPerSoldier = 4;

struct Battle {
  PhysicsClock clock;
  std::unique_ptr<Scene> scene;
  std::vector<PropController*> props;
  int cars = 0;

  void Frame() {
    Time::BeginFrame(kFrame);
    scene->RunFrame();
  }
  int AwakePieces() const {
    int n = 0;
    for (const PropController* p : props)
      for (const auto& rb : p->rayfireParts)
        n += rb && rb->isActiveAndEnabled() && !rb->isKinematic && !rb->IsSleeping() ? 1 : 0;
    return n;
  }
  void BreakAll() {
    for (PropController* p : props) p->Explode(false);
  }
};

std::unique_ptr<Battle> MakeBattle() {
  const GameData& data = GameData::Current();
  // The heaviest design: the one that fields the most enemies.
  size_t heaviest = 0;
  for (size_t i = 0; i < data.levels.size(); ++i)
    if (data.levels[i].enemiesNeeded > data.levels[heaviest].enemiesNeeded) heaviest = i;

  Time::Reset();
  Physics::ResetLayerCollisions();
  Layers::SetUpCollisions();
  auto b = std::make_unique<Battle>();
  b->scene = std::make_unique<Scene>(7, 1);
  Scene& scene = *b->scene;
  scene.AddSystem<PhysicsClockStart>(b->clock);
  PhysicsWorld::Of(scene);
  scene.AddSystem<PhysicsClockStop>(b->clock);

  scene.BeginConstruction();
  GameManager& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
  gm.SetEnabled(false);
  gm.currentLevel = static_cast<int>(heaviest) + 1;
  gm.shadowLevel = gm.currentLevel;
  gm.gameIsRunning = true;
  gm.cardDamages = {45, 60, 80, 120, 90, 70, 55, 65, 30};
  GameObject& ground = scene.CreateObject("Ground");
  ground.SetTag("Ground");
  ground.transform().SetPosition({0, -1, 60});
  ground.AddComponent<BoxCollider>().size = {400, 2, 400};
  const BattleEffects::Pools pools = BattleEffects::Build(scene);
  gm.dirtLandEffect = pools.dirtLand;
  scene.EndConstruction();

  SoldierTemplates::Wiring sw;
  sw.gameManager = &gm;
  sw.landEffects = pools.landDust;
  sw.appearWeaponEnabler = pools.weaponAppear;
  sw.dodgeEnabler = pools.dodgeMarks;
  sw.bulletManagerSoldier = pools.arrows;
  const std::vector<Template> models = SoldierTemplates::Models(sw);
  EnemyDummy::Wiring ew;
  ew.bloodEnabler = pools.blood;
  ew.damageEnabler = pools.damageNumbers;
  ew.maxHealth = 1e12f;
  const Template enemy = EnemyDummy::Recipe(ew);

  const int columns = 5;
  std::vector<Vector3> taken;
  for (int i = 0; i < kSoldiers; ++i) {
    const Vector3 at(-12 + 6.0f * (i % columns), 1, 60 + 6.0f * (i / columns));
    GameObject& g = scene.Instantiate(models[i % models.size()], at, Quaternion::identity());
    SoldierController& s = *g.GetComponent<SoldierController>();
    const int type = kTypes[i % std::size(kTypes)];
    s.armyType = type;
    s.weapons[type - 1]->SetActive(true);
    if (type == s.spearArmyType) s.attackDis *= 2;
    if (type == s.arrowArmyType) s.attackDis *= 4;
    s.thisAnimator->SetController(s.soldierAnimatorControllers[type - 1], 0);
    // Endless, like their enemies: the cars' bullets land but nobody falls.
    s.healthController->maxHealth = 1e12f;
    s.healthController->SetHealth(1);
    s.Land();
    for (int k = 0; k < kEnemiesPerSoldier; ++k) {
      const float angle = 6.2831853f * k / kEnemiesPerSoldier;
      const Vector3 offset(std::sin(angle) * 2.0f, 0, std::cos(angle) * 2.0f);
      GameObject& e = scene.Instantiate(enemy, at + offset, Quaternion::LookRotation(-offset));
      s.SetAttackTarget(&e.transform());
      taken.push_back(at + offset);
    }
    taken.push_back(at);
  }

  // The design's cars where the data puts them, endless and harmless, and their pools.
  VehicleData::Vehicle values = data.vehicles.vehicle;
  values.health = 1e12f;
  values.bulletDamage = 0;
  Enabler& sparks = VehicleTemplates::BuildSparks(scene, VehicleTemplates::kSparkCopies);
  BulletManagerEnemy& bullets =
      VehicleTemplates::BuildBulletPool(scene, values, values.bulletCount, &sparks);
  const VehicleData::Design* design = data.vehicles.DesignAt(static_cast<int>(heaviest) + 1);
  if (design)
    for (const Vector3& at : design->vehicles) {
      GameObject& car = VehicleTemplates::BuildVehicle(
          scene, values, {nullptr, &sparks, pools.damageNumbers, &bullets});
      car.transform().SetPosition(at);
      car.transform().SetEulerAngles({0, 180, 0});
      ++b->cars;
    }

  // The design's theme's field of props, as the game scatters it, clear of the fight.
  GameObject& field = scene.CreateObject("Field");
  b->props = PropBuilder::ScatterField(scene, field.transform(), data.vehicles,
                                       data.levels[heaviest].theme, {}, taken);
  // Past the landings' settling, the cars' first approach and the fight's opening blows.
  for (int i = 0; i < 240; ++i) b->Frame();
  return b;
}

void Report(benchmark::State& state, Battle& battle, double total, int awake) {
  const double physics = battle.clock.seconds;
  state.counters["physics_ms"] =
      benchmark::Counter(physics * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["logic_ms"] =
      benchmark::Counter((total - physics) * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["cars"] = battle.cars;
  state.counters["props"] = static_cast<double>(battle.props.size());
  state.counters["awake_pieces"] = awake;
  // What the physics world holds at the end: bodies simulated (dynamic, awake) and colliders.
  int dynamic = 0, colliders = 0;
  for (const Rigidbody* rb : battle.scene->FindObjectsOfType<Rigidbody>())
    dynamic += rb->enabled() && !rb->isKinematic && !rb->IsSleeping() ? 1 : 0;
  for (const Collider* c : battle.scene->FindObjectsOfType<Collider>())
    colliders += c->enabled() ? 1 : 0;
  state.counters["dynamic_bodies"] = dynamic;
  state.counters["soldiers"] =
      static_cast<double>(battle.scene->FindGameObjectsWithTag("Soldier").size());
  state.counters["colliders"] = colliders;
}

double Measure(benchmark::State& state, Battle& battle) {
  battle.clock.seconds = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    battle.Frame();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  return total;
}

// Every state is measured over the same window of the fight, eight seconds and one frame
// after the opening, so the three differ only in what the props are doing.
constexpr int kSettleFrames = 8 * 60;

void BM_HeaviestBattle_Intact(benchmark::State& state) {
  auto battle = MakeBattle();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = Measure(state, *battle);
  Report(state, *battle, total, awake);
}

void BM_HeaviestBattle_Shattering(benchmark::State& state) {
  auto battle = MakeBattle();
  for (int i = 0; i < kSettleFrames; ++i) battle->Frame();
  battle->BreakAll();
  battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = Measure(state, *battle);
  Report(state, *battle, total, awake);
}

// The reference for AtRest: the props taken away altogether at the moment AtRest breaks them,
// so the cars see and steer alike in both and only the resting debris differs.
void BM_HeaviestBattle_Cleared(benchmark::State& state) {
  auto battle = MakeBattle();
  for (PropController* p : battle->props) battle->scene->Destroy(p->gameObject());
  battle->props.clear();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const double total = Measure(state, *battle);
  Report(state, *battle, total, 0);
}

void BM_HeaviestBattle_AtRest(benchmark::State& state) {
  auto battle = MakeBattle();
  battle->BreakAll();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = Measure(state, *battle);
  Report(state, *battle, total, awake);
}

}  // namespace

// Two seconds of frames per run: the whole flight of the pieces, all of it awake.
BENCHMARK(BM_HeaviestBattle_Intact)->Iterations(120)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestBattle_Shattering)
    ->Iterations(120)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestBattle_AtRest)->Iterations(120)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestBattle_Cleared)
    ->Iterations(120)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
