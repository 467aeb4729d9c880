// A whole level played by the built-in bot, headless, timing the frames of the battle: from
// a few seconds after the first landing of the first wave on, every frame of the fight with
// the real enemy templates, ring, effects and physics. The level is chosen by the argument (30 is
// the largest design: about 150 enemies with the reserve).
#include <benchmark/benchmark.h>

#include <algorithm>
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
  // The first seconds of the first fight still fill the pools (every sensor, effect and
  // routine used for the first time takes its memory then): they are played before the timing
  // starts, so that the figures are those of a fight running on what it has.
  constexpr int kWarmUp = 480;
  for (int i = 0; i < kWarmUp; ++i) game.Frame();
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
  const double frames = std::max(fightingFrames, 1);
  state.counters["enemiesLeft"] = enemies;
  state.counters["fightingFrames"] = fightingFrames;
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / frames;
  state.counters["bulletAllocsPerFrame"] = static_cast<double>(bulletAllocations) / frames;
}
// 1,200 frames (20 s at 60 fps; 40 s of game time under the bot's fast-forward).
BENCHMARK(BM_LevelBattleFrame)->Arg(30)->Arg(10)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
