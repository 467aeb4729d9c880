// A whole level played by the built-in bot, headless, timing the frames of the battle: from
// a few seconds after the first landing of the first wave on, every frame of the fight with
// the real enemy templates, ring, effects and physics. The level is chosen by the argument (30 is
// the largest design: about 150 enemies with the reserve). Beside the frame's whole time it
// counts the engine's own figures of those frames, logic and physics, as the browser's run of
// the same battle prints them (scripts/web-bench sets the two side by side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "BotBench.h"
#include "LevelBattle.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Scene.h"
#include "scene/GameData.h"

namespace {

using namespace BotBench;

void BM_LevelBattleFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string error;
  if (!GameData::Use(GameData::DefaultDirectory(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  BotGame game(level);
  if (!ReachBattle(game, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameManager* manager = game.Manager();
  const int wave = manager ? manager->waveNumber : 0;
  int enemies = 0;
  // The thread's heap allocations (operator new, and the blocks Bullet takes from the heap),
  // counted around the game's frame alone, so the bot's own bookkeeping stays out, and over the
  // frames of the fighting wave only: a new wave builds its enemies.
  uint64_t allocations = 0, bulletAllocations = 0;
  int fightingFrames = 0;
  for (auto _ : state) {
    game.BotMove();
    const uint64_t before = AllocationCounter::Count();
    const uint64_t bulletBefore = AllocationCounter::LibraryCount();
    game.EngineFrame();
    GameManager* gm = game.Manager();
    if (gm && gm == manager && gm->waveNumber == wave) {
      allocations += AllocationCounter::Count() - before;
      bulletAllocations += AllocationCounter::LibraryCount() - bulletBefore;
      ++fightingFrames;
    }
    if (gm) enemies = static_cast<int>(gm->currentEnemies.size());
  }
  const FrameStats::Totals& engine = FrameStats::totals();
  const double timed = static_cast<double>(std::max(engine.frames, 1LL));
  state.counters["logicMs"] = engine.sum.logic / timed;
  state.counters["physicsMs"] = engine.sum.physics / timed;
  const double frames = std::max(fightingFrames, 1);
  state.counters["enemiesLeft"] = enemies;
  state.counters["fightingFrames"] = fightingFrames;
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / frames;
  state.counters["bulletAllocsPerFrame"] = static_cast<double>(bulletAllocations) / frames;
}
BENCHMARK(BM_LevelBattleFrame)
    ->Arg(30)
    ->Arg(10)
    ->Iterations(kBattleFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
