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

#include <memory>
#include <vector>

#include "BattleBench.h"
#include "army/SoldierController.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "scene/CardFactory.h"
#include "scene/GameData.h"
#include "scene/UnitKinds.h"
#include "scene/UnitSceneBuilder.h"

namespace {

using namespace BattleBench;

struct Battle : Fight {
  std::vector<SoldierController*> soldiers;
};

// Where the benchmark stands the board: every cell in reach of the fight.
constexpr float kBoardAhead = 30;

// One design of each shooting type, a single-cell one where there is one.
std::vector<int> ShooterDesigns(const GameData& data) {
  std::vector<int> designs;
  for (const UnitKind& kind : UnitKinds::All()) {
    if (!kind.cardUnits) continue;
    const int type = kind.type;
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
  auto b = std::make_unique<Battle>();
  const Field field = OpenField(*b, 3, false);
  Scene& scene = *b->scene;
  GameManager& gm = field.gm;
  const GameData& data = GameData::Current();
  if (cardUnits) {
    gm.gameIsRunning = true;
    gm.shadowLevel = static_cast<int>(data.levels.size());
    UnitSceneBuilder::Build(scene, data, gm, field.pools);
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

  const Armies armies = MakeArmies(field);
  for (int i = 0; i < soldierCount; ++i) {
    SoldierController& s = ArmedSoldier(scene, armies, i);
    s.Land();
    Surround(scene, armies, s, SoldierPlace(i), enemiesPerSoldier);
    b->soldiers.push_back(&s);
  }
  // Past the landings' settling, the pools' first round and the fight's opening blows.
  for (int i = 0; i < 180; ++i) b->Frame();
  return b;
}

void BM_BattleFrame(benchmark::State& state) {
  const int soldiers = static_cast<int>(state.range(0));
  const int enemies = static_cast<int>(state.range(1));
  const bool cardUnits = state.range(2) != 0;
  auto battle = MakeBattle(soldiers, enemies / soldiers, cardUnits);
  ReportSplit(state, *battle, MeasureFrames(state, *battle));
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
