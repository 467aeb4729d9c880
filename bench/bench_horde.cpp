// A horde battle of a thousand: the built-in bot opens the horde from the menu of level 11 on a
// copy of the game's data whose first wave is bench/data/horde.json's army, fills the open
// board with the coins it gives, launches, and every frame of the fight from the first landing
// on is timed headless, on one core: the game's whole frame (logic and physics), and the heap
// allocations made inside it while the first wave is fought.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "BotBench.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "scene/GameData.h"

namespace {

using namespace BotBench;
namespace fs = std::filesystem;

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// The game's data with the plan's horde rules laid over its own and every board cell open.
std::string HordeData(const nlohmann::json& plan) {
  const fs::path dir = fs::temp_directory_path() / "legion_bench_horde";
  fs::remove_all(dir);
  fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
  nlohmann::json horde = ReadJson(dir / "horde.json");
  for (auto it = plan["horde"].begin(); it != plan["horde"].end(); ++it) horde[it.key()] = *it;
  std::ofstream(dir / "horde.json") << horde.dump(1);
  nlohmann::json board = ReadJson(dir / "board.json");
  board.erase("buyableCell");
  std::ofstream(dir / "board.json") << board.dump(1);
  return dir.string();
}

void BM_HordeBattleFrame(benchmark::State& state) {
  const nlohmann::json plan = ReadJson(fs::path(LEGION_SOURCE_DIR) / "bench/data/horde.json");
  const int level = plan["level"].get<int>();
  std::string error;
  if (!GameData::Use(HordeData(plan), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int army = GameData::Current().horde.EnemiesOfWave(1);
  BotGame game(level, true);
  // The wave is laid out one enemy a frame; the bot waits until all of it stands.
  auto armyStanding = [&] {
    GameManager* gm = game.Manager();
    return gm && gm->horde && static_cast<int>(gm->currentEnemies.size()) >= army;
  };
  auto hordeOn = [&] {
    GameManager* gm = game.Manager();
    return gm && gm->horde && !gm->currentEnemies.empty();
  };
  int guard = 0;
  while (!hordeOn() && ++guard < kPatience) game.Frame();
  while (!armyStanding() && ++guard < kPatience) game.IdleFrame();
  while (!game.InBattle() && ++guard < kPatience) game.Frame();
  if (!game.InBattle()) {
    state.SkipWithError("the bot never reached the horde's battle");
    return;
  }
  // Every soldier of the launch is thrown and the first blows have filled the pools.
  constexpr int kWarmUp = 480;
  for (int i = 0; i < kWarmUp; ++i) game.Frame();
  GameManager* manager = game.Manager();
  const int wave = manager->hordeWave, launch = manager->waveNumber;
  const int enemies = static_cast<int>(manager->currentEnemies.size());
  size_t soldiers = 0;
  uint64_t allocations = 0, bulletAllocations = 0;
  int fightingFrames = 0;
  double total = 0;
  for (auto _ : state) {
    game.BotMove();
    const uint64_t before = AllocationCounter::Count();
    const uint64_t bulletBefore = AllocationCounter::LibraryCount();
    const auto t0 = std::chrono::steady_clock::now();
    game.EngineFrame();
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    GameManager* gm = game.Manager();
    if (gm == manager && gm->hordeWave == wave && gm->waveNumber == launch) {
      allocations += AllocationCounter::Count() - before;
      bulletAllocations += AllocationCounter::LibraryCount() - bulletBefore;
      soldiers = std::max(soldiers, gm->currentSoldiers.size());
      ++fightingFrames;
    }
  }
  const double frames = std::max(fightingFrames, 1);
  GameManager* gm = game.Manager();
  state.counters["enemiesAtStart"] = enemies;
  state.counters["enemiesLeft"] = gm ? static_cast<double>(gm->currentEnemies.size()) : 0;
  state.counters["soldiersMost"] = static_cast<double>(soldiers);
  state.counters["fightingFrames"] = fightingFrames;
  state.counters["msPerFrame"] = total / static_cast<double>(state.iterations());
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / frames;
  state.counters["bulletAllocsPerFrame"] = static_cast<double>(bulletAllocations) / frames;
}
// 900 frames: 15 s at 60 fps, 30 s of game time under the bot's fast-forward.
BENCHMARK(BM_HordeBattleFrame)->Iterations(900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
