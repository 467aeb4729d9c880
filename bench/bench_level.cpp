// A whole level played by the built-in bot, headless, timing the frames of the battle: from
// the first landing of the first wave on, every frame of the fight with the real enemy
// templates, ring, effects and physics. The level is chosen by the argument (30 is the
// largest design: about 150 enemies with the reserve).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BotBench.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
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
  int guard = 0;
  while (!game.InBattle() && ++guard < kPatience) game.Frame();
  if (!game.InBattle()) {
    state.SkipWithError("the bot never reached the battle");
    return;
  }
  int enemies = 0;
  // The thread's heap allocations over the timed frames (operator new and Bullet's allocator).
  const uint64_t allocationsBefore = AllocationCounter::Count();
  const uint64_t libraryBefore = AllocationCounter::LibraryCount();
  for (auto _ : state) {
    game.Frame();
    if (GameManager* gm = game.Manager()) enemies = static_cast<int>(gm->currentEnemies.size());
  }
  state.counters["enemiesLeft"] = enemies;
  state.counters["allocsPerFrame"] =
      static_cast<double>(AllocationCounter::Count() - allocationsBefore) /
      static_cast<double>(state.iterations());
  state.counters["bulletAllocsPerFrame"] =
      static_cast<double>(AllocationCounter::LibraryCount() - libraryBefore) /
      static_cast<double>(state.iterations());
}
// 1,200 frames (20 s at 60 fps; 40 s of game time under the bot's fast-forward).
BENCHMARK(BM_LevelBattleFrame)->Arg(30)->Arg(10)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
