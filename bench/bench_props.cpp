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

#include <memory>
#include <vector>

#include "BattleBench.h"
#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "effects/Enabler.h"
#include "enemies/BulletManagerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "enemies/PropController.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "scene/GameData.h"
#include "scene/PropBuilder.h"
#include "scene/VehicleTemplates.h"

namespace {

using namespace BattleBench;

constexpr int kSoldiers = 25;
constexpr int kEnemiesPerSoldier = 4;

struct Battle : Fight {
  std::vector<PropController*> props;
  int cars = 0;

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

  auto b = std::make_unique<Battle>();
  const Field field = OpenField(*b, static_cast<int>(heaviest) + 1, true);
  Scene& scene = *b->scene;
  scene.EndConstruction();

  const Armies armies = MakeArmies(field);
  std::vector<Vector3> taken;
  for (int i = 0; i < kSoldiers; ++i) {
    SoldierController& s = ArmedSoldier(scene, armies, i);
    // Endless, like their enemies: the cars' bullets land but nobody falls.
    s.healthController->maxHealth = 1e12f;
    s.healthController->SetHealth(1);
    s.Land();
    Surround(scene, armies, s, SoldierPlace(i), kEnemiesPerSoldier, &taken);
    taken.push_back(SoldierPlace(i));
  }

  // The design's cars where the data puts them, endless and harmless, and their pools.
  VehicleData::Vehicle values = data.vehicles.vehicle;
  values.health = 1e12f;
  values.bulletDamage = 0;
  Enabler& sparks = VehicleTemplates::BuildSparks(scene, VehicleTemplates::kSparkCopies);
  BulletManagerEnemy& bullets =
      VehicleTemplates::BuildBulletPool(scene, values, values.bulletCount, &sparks);
  for (const Vector3& at : data.levels[heaviest].vehicles) {
    GameObject& car = VehicleTemplates::BuildVehicle(
        scene, values, {nullptr, &sparks, field.pools.damageNumbers, &bullets});
    car.transform().SetPosition(at);
    car.transform().SetEulerAngles({0, 180, 0});
    ++b->cars;
  }

  // The design's theme's field of props, as the game scatters it, clear of the fight.
  GameObject& props = scene.CreateObject("Field");
  b->props = PropBuilder::ScatterField(scene, props.transform(), data.vehicles,
                                       data.levels[heaviest].theme, {}, taken);
  // Past the landings' settling, the cars' first approach and the fight's opening blows.
  for (int i = 0; i < 240; ++i) b->Frame();
  return b;
}

void Report(benchmark::State& state, Battle& battle, double total, int awake) {
  ReportSplit(state, battle, total);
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

// Every state is measured over the same window of the fight, eight seconds and one frame
// after the opening, so the three differ only in what the props are doing.
constexpr int kSettleFrames = 8 * 60;

void BM_HeaviestBattle_Intact(benchmark::State& state) {
  auto battle = MakeBattle();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = MeasureFrames(state, *battle);
  Report(state, *battle, total, awake);
}

void BM_HeaviestBattle_Shattering(benchmark::State& state) {
  auto battle = MakeBattle();
  for (int i = 0; i < kSettleFrames; ++i) battle->Frame();
  battle->BreakAll();
  battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = MeasureFrames(state, *battle);
  Report(state, *battle, total, awake);
}

// The reference for AtRest: the props taken away altogether at the moment AtRest breaks them,
// so the cars see and steer alike in both and only the resting debris differs.
void BM_HeaviestBattle_Cleared(benchmark::State& state) {
  auto battle = MakeBattle();
  for (PropController* p : battle->props) battle->scene->Destroy(p->gameObject());
  battle->props.clear();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const double total = MeasureFrames(state, *battle);
  Report(state, *battle, total, 0);
}

void BM_HeaviestBattle_AtRest(benchmark::State& state) {
  auto battle = MakeBattle();
  battle->BreakAll();
  for (int i = 0; i < kSettleFrames + 1; ++i) battle->Frame();
  const int awake = battle->AwakePieces();
  const double total = MeasureFrames(state, *battle);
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
