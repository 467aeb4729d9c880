// A horde battle of a thousand: the built-in bot opens the horde from the menu of level 11 on a
// copy of the game's data whose first wave is bench/data/horde.json's army (its squads bigger
// and the design's strikes softer than the game's, so that a launch of the size the budget is
// set for stands through the counted frames), fills the open board with the coins it gives
// and launches its squads; once they are down and the horde's
// charge has met them, every frame of the launch's fight is timed headless (the game runs on
// one thread): its logic and its physics steps apart, as the game's frame stats split them,
// with the heap allocations made inside it and who is fighting (BattleCensus); then the same
// fight drawn offscreen at 720 x 1280 for its draw calls and triangles.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "BotBench.h"
#include "OffscreenGl.h"
#include "match/BattleCensus.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "platform/core/FrameStats.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiRenderer.h"
#include "scene/GameData.h"

namespace {

using namespace BotBench;
namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// The game's data with the plan's horde rules and design values laid over its own, and every
// board cell open. The copy is this process's own: the game watches its data folder and loads
// the scene anew when a file in it changes, so a second bench writing the same folder would
// throw this one's battle away in the middle of its frames.
std::string HordeData(const nlohmann::json& plan) {
  const fs::path dir =
      fs::temp_directory_path() / ("legion_bench_horde_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
  nlohmann::json horde = ReadJson(dir / "horde.json");
  for (auto it = plan["horde"].begin(); it != plan["horde"].end(); ++it) horde[it.key()] = *it;
  std::ofstream(dir / "horde.json") << horde.dump(1);
  // The design the horde plays on, with the plan's values over its own: its enemies strike
  // softer, so the launch stands long enough for its fight to be measured at full size.
  char name[16];
  std::snprintf(name, sizeof name, "%02d.json", plan["level"].get<int>());
  const fs::path designFile = dir / "levels" / name;
  nlohmann::json design = ReadJson(designFile);
  for (auto it = plan["design"].begin(); it != plan["design"].end(); ++it) design[it.key()] = *it;
  std::ofstream(designFile) << design.dump(1);
  nlohmann::json board = ReadJson(dir / "board.json");
  board.erase("buyableCell");
  std::ofstream(dir / "board.json") << board.dump(1);
  return dir.string();
}

// The horde's first wave standing in full and the bot's launch landed in it, shared by the runs.
struct HordeBattle {
  // Enemies within reach of a soldier by which the charge has met the launch.
  static constexpr int kMet = 100;
  std::unique_ptr<BotGame> game;
  std::string error;
  int army = 0;
  // The launch as it came down: its soldiers thrown, and the most of ours on the field at once.
  int thrown = 0, mostOurs = 0;

  std::string dataDir;

  HordeBattle() {
    const nlohmann::json plan = ReadJson(fs::path(LEGION_SOURCE_DIR) / "bench/data/horde.json");
    const int level = plan["level"].get<int>();
    dataDir = HordeData(plan);
    if (!GameData::Use(dataDir, &error)) return;
    // What of the wave stands in the formation at once; the rest waits in the reserve and
    // marches in as the field thins, which keeps the field full through the counted frames.
    const HordeRules& rules = GameData::Current().horde;
    army = std::min(rules.EnemiesOfWave(1), rules.onField);
    game = std::make_unique<BotGame>(level, true);
    BotGame& g = *game;
    // The wave is laid out one enemy a frame; the bot waits until all of it stands.
    auto armyStanding = [&] {
      GameManager* gm = g.Manager();
      return gm && gm->horde && static_cast<int>(gm->currentEnemies.size()) >= army;
    };
    auto hordeOn = [&] {
      GameManager* gm = g.Manager();
      return gm && gm->horde && !gm->currentEnemies.empty();
    };
    int guard = 0;
    while (!hordeOn() && ++guard < kPatience) g.Frame();
    while (!armyStanding() && ++guard < kPatience) g.IdleFrame();
    while (!g.InBattle() && ++guard < kPatience) g.Frame();
    if (!g.InBattle()) {
      error = "the bot never reached the horde's battle";
      return;
    }
    // The horde charges the squads as they come down: the bench waits for the two to meet,
    // then for the first blows to fill the pools.
    auto met = [&] {
      GameManager* gm = g.Manager();
      if (!gm) return false;
      const BattleCensus c = BattleCensus::Take(*gm);
      mostOurs = std::max(mostOurs, c.PlayerSide());
      thrown = std::max(thrown, static_cast<int>(gm->currentSoldiers.size()));
      return c.enemiesInReach >= kMet;
    };
    while (!met() && ++guard < kPatience) g.Frame();
    if (!met()) {
      error = "the horde's charge never met the launch";
      return;
    }
    constexpr int kWarmUp = 120;
    for (int i = 0; i < kWarmUp; ++i) g.Frame();
  }
  ~HordeBattle() {
    std::error_code ec;
    if (!dataDir.empty()) fs::remove_all(dataDir, ec);
  }
  bool ok() const { return game && error.empty(); }
};

HordeBattle& TheBattle() {
  static HordeBattle b;
  return b;
}

void BM_HordeBattleFrame(benchmark::State& state) {
  HordeBattle& battle = TheBattle();
  if (!battle.ok()) {
    state.SkipWithError(battle.error.c_str());
    return;
  }
  BotGame& game = *battle.game;
  GameManager* manager = game.Manager();
  const int wave = manager->hordeWave, launch = manager->waveNumber;
  const BattleCensus atStart = BattleCensus::Take(*manager);
  uint64_t allocations = 0, bulletAllocations = 0;
  int fightingFrames = 0;
  // The game's own frame stats split each frame into its logic and its physics steps.
  double logic = 0, physics = 0;
  double fighting = 0, enemiesInReach = 0, soldiersInReach = 0, unitsShooting = 0;
  double enemies = 0, ours = 0;
  int mostFighting = 0, leastEnemies = atStart.enemies, leastOurs = atStart.PlayerSide();
  // The horde still to come, on the field and in its reserve: what it lost is what fell.
  const int hordeAtStart = atStart.enemies + manager->hiddenEnemiesCount;
  int hordeLeft = hordeAtStart, reserveLeft = manager->hiddenEnemiesCount;
  for (auto _ : state) {
    game.BotMove();
    const FrameStats::Totals before = FrameStats::totals();
    const uint64_t allocationsBefore = AllocationCounter::Count();
    const uint64_t bulletBefore = AllocationCounter::LibraryCount();
    game.EngineFrame();
    const uint64_t allocated = AllocationCounter::Count() - allocationsBefore;
    const uint64_t bulletAllocated = AllocationCounter::LibraryCount() - bulletBefore;
    const FrameStats::Totals& after = FrameStats::totals();
    GameManager* gm = game.Manager();
    if (gm != manager || gm->hordeWave != wave || gm->waveNumber != launch) continue;
    // Only frames of the launch's own fight count: the bench stops counting when it is over.
    logic += after.sum.logic - before.sum.logic;
    physics += after.sum.physics - before.sum.physics;
    allocations += allocated;
    bulletAllocations += bulletAllocated;
    const BattleCensus c = BattleCensus::Take(*gm);
    fighting += c.Fighting();
    enemiesInReach += c.enemiesInReach;
    soldiersInReach += c.soldiersInReach;
    unitsShooting += c.cardUnitsEngaged;
    enemies += c.enemies;
    ours += c.PlayerSide();
    mostFighting = std::max(mostFighting, c.Fighting());
    leastEnemies = std::min(leastEnemies, c.enemies);
    leastOurs = std::min(leastOurs, c.PlayerSide());
    reserveLeft = gm->hiddenEnemiesCount;
    hordeLeft = c.enemies + reserveLeft;
    ++fightingFrames;
  }
  const double frames = std::max(fightingFrames, 1);
  state.counters["enemiesAtStart"] = atStart.enemies;
  state.counters["oursAtStart"] = atStart.PlayerSide();
  state.counters["soldiersThrown"] = battle.thrown;
  state.counters["oursMost"] = battle.mostOurs;
  // The field over the counted frames: on average, and at the end of them.
  state.counters["enemiesMean"] = enemies / frames;
  state.counters["oursMean"] = ours / frames;
  state.counters["enemiesLeast"] = leastEnemies;
  state.counters["oursLeast"] = leastOurs;
  state.counters["enemiesFallen"] = hordeAtStart - hordeLeft;
  state.counters["reserveLeft"] = reserveLeft;
  // Units at a foe a frame: enemies and soldiers within reach of theirs, card units shooting.
  state.counters["fightingMean"] = fighting / frames;
  state.counters["fightingMost"] = mostFighting;
  state.counters["enemiesInReach"] = enemiesInReach / frames;
  state.counters["soldiersInReach"] = soldiersInReach / frames;
  state.counters["unitsShooting"] = unitsShooting / frames;
  state.counters["fightingFrames"] = fightingFrames;
  state.counters["logicMs"] = logic / frames;
  state.counters["physicsMs"] = physics / frames;
  state.counters["frameMs"] = (logic + physics) / frames;
  // What one unit at a foe costs of the frame, logic and physics together.
  state.counters["usPerFighter"] = fighting > 0 ? 1000.0 * (logic + physics) / fighting : 0;
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / frames;
  state.counters["bulletAllocsPerFrame"] = static_cast<double>(bulletAllocations) / frames;
}
// 900 frames: 15 s at 60 fps, 30 s of game time under the bot's fast-forward.
BENCHMARK(BM_HordeBattleFrame)->Iterations(900)->Unit(benchmark::kMillisecond);

// The same fight drawn offscreen at 720 x 1280 (see bench_battle_render): what its draw calls
// and triangles are with a thousand enemies on the field.
void BM_HordeBattleDraw(benchmark::State& state) {
  OffscreenGl::Gl& gl = OffscreenGl::Context();
  if (!gl.ok) {
    state.SkipWithError(("no GL: " + gl.error).c_str());
    return;
  }
  HordeBattle& battle = TheBattle();
  if (!battle.ok()) {
    state.SkipWithError(battle.error.c_str());
    return;
  }
  BotGame& game = *battle.game;
  double cpuSeconds = 0;
  const std::function<void()> draw = [&] {
    const auto start = std::chrono::steady_clock::now();
    if (Scene* s = game.Manager() ? &game.Manager()->scene() : nullptr) {
      gl.renderer.Render(*s, OffscreenGl::kWidth, OffscreenGl::kHeight);
      UiRenderer::DrawAll(*s);
    }
    gl.renderer.RenderOverlay(OffscreenGl::kWidth, OffscreenGl::kHeight);
    cpuSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    glFinish();
  };
  auto step = [&] {
    game.BotMove();
    game.EngineFrame(draw);
  };
  for (int i = 0; i < 5; ++i) step();  // uploads and first-use costs out of the way
  cpuSeconds = 0;
  double drawCalls = 0, triangles = 0, shadowTriangles = 0, instances = 0;
  int maxDrawCalls = 0;
  long long maxTriangles = 0;
  for (auto _ : state) {
    step();
    const Renderer::Stats& st = gl.renderer.stats();
    drawCalls += st.drawCalls;
    triangles += static_cast<double>(st.triangles);
    shadowTriangles += static_cast<double>(st.shadowTriangles);
    instances += st.instances;
    maxDrawCalls = std::max(maxDrawCalls, st.drawCalls);
    maxTriangles = std::max(maxTriangles, st.triangles);
  }
  const double n = static_cast<double>(state.iterations());
  GameManager* gm = game.Manager();
  state.counters["enemiesLeft"] = gm ? static_cast<double>(gm->currentEnemies.size()) : 0;
  state.counters["drawCalls"] = drawCalls / n;
  state.counters["maxDrawCalls"] = maxDrawCalls;
  state.counters["triangles"] = triangles / n;
  state.counters["maxTriangles"] = static_cast<double>(maxTriangles);
  // The shadow map's part of the triangles, and the objects drawn.
  state.counters["shadowTriangles"] = shadowTriangles / n;
  state.counters["instances"] = instances / n;
  state.counters["cpuMs"] = 1000.0 * cpuSeconds / n;
}
BENCHMARK(BM_HordeBattleDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

}  // namespace

BENCHMARK_MAIN();
