// A battle frame: a wave of landed soldiers built from the game's own soldier templates, each
// engaged by four of the plain enemies standing around it, on the game's layers and effect
// pools. The soldiers turn on their targets and their attack clips strike, slash, swing the
// axe volume or shoot at their impact frames; every blow goes through enemy health with its
// bar, number, blood and flash. The enemies never fall (their health is endless), so every
// iteration is a frame of the same fight.
//
// With card units, the board stands full: 25 single cells of shooters (riflemen, rocketmen,
// launchers, antitank guns and flame units in turn) built from the game's own card recipes, plus
// the emplacements of the heaviest level design. The board stands close enough that every
// unit has the fight in reach, so each frame also carries their turning, rounds, rockets,
// flames and blasts.
//
// One iteration is one frame of 1/60 s (five fixed steps of 0.02 s every six frames).
// Counters, per frame: physics_ms is the physics world's share (the Bullet step, pushing
// transforms in and poses out, and delivering the trigger events), logic_ms all the rest (every
// component's updates, animation and its events, routines, delayed calls).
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
#include "enemies/HealthControllerEnemy.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/BattleEffects.h"
#include "scene/CardFactory.h"
#include "scene/EnemyDummy.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitSceneBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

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

constexpr float kFrame = 1.0f / 60.0f;
// The types the thrown soldiers fight with, in turn: every melee style and the bow.
constexpr int kTypes[] = {8, 7, 4, 1, 3, 6, 2, 5, 9};

struct Battle {
  PhysicsClock clock;  // outlives the scene whose systems write to it
  std::unique_ptr<Scene> scene;
  std::vector<SoldierController*> soldiers;

  void Frame() {
    Time::BeginFrame(kFrame);
    scene->RunFrame();
  }
};

// Where the benchmark stands the board: every cell in reach of the fight.
constexpr float kBoardAhead = 30;

// One design of each shooting type, a single-cell one where there is one.
std::vector<int> ShooterDesigns(const GameData& data) {
  std::vector<int> designs;
  for (int type : UnitsData::kTypesWithUnits) {
    int pick = -1;
    for (size_t d = 0; d < data.designs.size(); ++d) {
      if (data.designs[d].cardType != type) continue;
      if (pick < 0 || (data.designs[d].neededCells == 1 && data.designs[pick].neededCells != 1))
        pick = static_cast<int>(d);
    }
    if (pick >= 0) designs.push_back(pick);
  }
  return designs;
}

std::unique_ptr<Battle> MakeBattle(int soldierCount, int enemiesPerSoldier, bool cardUnits) {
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
  // A match controller with the type damages and nothing else of a match.
  GameManager& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
  gm.SetEnabled(false);
  gm.currentLevel = 3;
  gm.shadowLevel = 3;
  gm.cardDamages = {45, 60, 80, 120, 90, 70, 55, 65, 30};
  GameObject& ground = scene.CreateObject("Ground");
  ground.SetTag("Ground");
  ground.transform().SetPosition({0, -1, 60});
  ground.AddComponent<BoxCollider>().size = {400, 2, 400};
  const BattleEffects::Pools pools = BattleEffects::Build(scene);
  gm.dirtLandEffect = pools.dirtLand;
  const GameData& data = GameData::Current();
  if (cardUnits) {
    gm.gameIsRunning = true;
    gm.shadowLevel = static_cast<int>(data.levels.size());
    UnitSceneBuilder::Build(scene, data, gm, pools);
  }
  scene.EndConstruction();
  if (cardUnits) {
    const std::vector<int> designs = ShooterDesigns(data);
    for (int n = 0; n < data.board.columns * data.board.rows; ++n) {
      const Template card =
          CardFactory::PlacedCard(data, designs[n % designs.size()], {&gm, nullptr});
      GameObject& c = scene.Instantiate(card, data.board.CellCenter(n) + Vector3(0, 0, kBoardAhead),
                                        Quaternion::identity());
      gm.currentCards.emplace_back(c);
    }
  }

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

  // The wave lands in a loose block; its enemies close in around each soldier.
  const int columns = 5;
  for (int i = 0; i < soldierCount; ++i) {
    const Vector3 at(-12 + 6.0f * (i % columns), 1, 60 + 6.0f * (i / columns));
    GameObject& g = scene.Instantiate(models[i % models.size()], at, Quaternion::identity());
    SoldierController& s = *g.GetComponent<SoldierController>();
    // Armed as a card's weapon arms it, then down on the battlefield.
    const int type = kTypes[i % std::size(kTypes)];
    s.armyType = type;
    s.weapons[type - 1]->SetActive(true);
    if (type == s.spearArmyType) s.attackDis *= 2;
    if (type == s.arrowArmyType) s.attackDis *= 4;
    s.thisAnimator->SetController(s.soldierAnimatorControllers[type - 1], 0);
    s.Land();
    for (int k = 0; k < enemiesPerSoldier; ++k) {
      const float angle = 6.2831853f * k / enemiesPerSoldier;
      const Vector3 offset(std::sin(angle) * 2.0f, 0, std::cos(angle) * 2.0f);
      GameObject& e = scene.Instantiate(enemy, at + offset, Quaternion::LookRotation(-offset));
      s.SetAttackTarget(&e.transform());
    }
    b->soldiers.push_back(&s);
  }
  // Past the landings' settling, the pools' first round and the fight's opening blows.
  for (int i = 0; i < 180; ++i) b->Frame();
  b->clock.seconds = 0;
  return b;
}

void BM_BattleFrame(benchmark::State& state) {
  const int soldiers = static_cast<int>(state.range(0));
  const int enemies = static_cast<int>(state.range(1));
  const bool cardUnits = state.range(2) != 0;
  auto battle = MakeBattle(soldiers, enemies / soldiers, cardUnits);
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    battle->Frame();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double physics = battle->clock.seconds;
  state.counters["physics_ms"] =
      benchmark::Counter(physics * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["logic_ms"] =
      benchmark::Counter((total - physics) * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["soldiers"] = soldiers;
  state.counters["enemies"] = enemies;
  state.counters["card_units"] = cardUnits ? 25 : 0;
  battle.reset();
  Physics::ResetLayerCollisions();
  Time::Reset();
}

}  // namespace

// A wave of 25 against 100 is the largest battle a level design holds at once; the smaller
// ones show how the cost grows with the army. The last adds a board full of firing card units.
BENCHMARK(BM_BattleFrame)
    ->Args({5, 20, 0})
    ->Args({12, 48, 0})
    ->Args({25, 100, 0})
    ->Args({25, 100, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
