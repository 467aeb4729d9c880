// How the battle's cost grows with the size of the enemy army. The game's real enemy templates
// stand in formations of 100, 300 and 1,000 (bench/data/scale.json, laid into a copy of the
// game's data as one level design), the built-in bot launches a full wave of soldiers at them,
// and every frame of the fight from the first landing on is timed, logic and physics together,
// headless. Most of a big army stands idle in formation while the ring fights, so the growth
// from 100 to 1,000 is what an idle enemy costs.
//
// After the runs it prints cost(1000) / cost(100), measured in this one run, and the cost of
// each enemy beyond the first hundred.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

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

const nlohmann::json& Plan() {
  static const nlohmann::json plan =
      ReadJson(fs::path(LEGION_SOURCE_DIR) / "bench/data/scale.json");
  return plan;
}

// A copy of the game's data directory in which the plan's level design holds `enemies` enemies;
// this process's own, since the game reloads its scene when a file of its data folder changes
// and a second bench writing the same folder would cut this one's battle short.
std::string DataFor(int enemies) {
  const nlohmann::json& plan = Plan();
  const fs::path dir =
      fs::temp_directory_path() /
      ("legion_bench_scale_" + std::to_string(enemies) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
  char name[16];
  std::snprintf(name, sizeof name, "%02d.json", plan["level"].get<int>());
  const fs::path designFile = dir / "levels" / name;
  nlohmann::json design = ReadJson(designFile);
  for (const auto& army : plan["armies"])
    if (army["enemies"].get<int>() == enemies) {
      design["formation"] = army["formation"];
      design["enemiesNeeded"] = enemies;
      design["coins"] = plan["coins"];
    }
  // The campaign's difficulty curve is tuning, not cost: the plan's design fights at the
  // strength of the first, so the figures do not move when the curve is retuned.
  const nlohmann::json first = ReadJson(dir / "levels" / "01.json");
  for (const char* key : {"enemyHealth", "enemyDamage", "killCoins"}) design[key] = first[key];
  std::ofstream(designFile) << design.dump(1);
  // Every cell open from the start, so the bot can field a full wave.
  nlohmann::json board = ReadJson(dir / "board.json");
  board.erase("buyableCell");
  std::ofstream(dir / "board.json") << board.dump(1);
  return dir.string();
}

struct Result {
  double msPerFrame = 0;
};
std::map<int, Result>& Results() {
  static std::map<int, Result> r;
  return r;
}

void BM_ScaleBattleFrame(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  const int level = Plan()["level"].get<int>();
  std::string error;
  // The copy goes once the run is over, after the game that played on it.
  struct Tidy {
    std::string dir;
    ~Tidy() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } copy{DataFor(enemies)};
  if (!GameData::Use(copy.dir, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (static_cast<int>(GameData::Current().levels[level - 1].formationSlots.size()) != enemies) {
    state.SkipWithError("the plan has no army of that size");
    return;
  }
  BotGame game(level);
  // The match lays its army out one enemy a frame; the bot waits until all of it stands, so
  // what is timed is the fight and not the building of the level.
  auto armyStanding = [&] {
    GameManager* gm = game.Manager();
    return gm && gm->currentLevel == level &&
           static_cast<int>(gm->currentEnemies.size()) >= enemies;
  };
  auto matchRunning = [&] {
    GameManager* gm = game.Manager();
    return gm && gm->currentLevel == level && !gm->currentEnemies.empty();
  };
  int guard = 0;
  while (!matchRunning() && ++guard < kPatience) game.Frame();
  while (!armyStanding() && ++guard < kPatience) game.IdleFrame();
  while (!game.InBattle() && ++guard < kPatience) game.Frame();
  if (!game.InBattle()) {
    state.SkipWithError("the bot never reached the battle");
  } else {
    const int soldiers = static_cast<int>(game.Manager()->currentSoldiers.size());
    const uint64_t allocationsBefore = AllocationCounter::Count();
    double total = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      game.Frame();
      total +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const uint64_t allocations = AllocationCounter::Count() - allocationsBefore;
    GameManager* gm = game.Manager();
    const double frames = static_cast<double>(state.iterations());
    Results()[enemies].msPerFrame = total / frames;
    state.counters["soldiers"] = soldiers;
    state.counters["enemiesLeft"] = gm ? static_cast<double>(gm->currentEnemies.size()) : 0;
    state.counters["allocsPerFrame"] = static_cast<double>(allocations) / frames;
    state.counters["usPerEnemy"] = 1000.0 * total / frames / enemies;
  }
}
BENCHMARK(BM_ScaleBattleFrame)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(900)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& r = Results();
  if (r.count(100) && r.count(1000) && r[100].msPerFrame > 0) {
    const double small = r[100].msPerFrame, big = r[1000].msPerFrame;
    std::printf("cost(1000) / cost(100) = %.2f (goal: at most 12)\n", big / small);
    std::printf("each enemy beyond the first 100: %.2f us per frame (goal: at most 2)\n",
                1000.0 * (big - small) / 900.0);
  }
  return 0;
}
