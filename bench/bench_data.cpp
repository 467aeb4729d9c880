// What the largest data the files allow costs to load: 200 level designs of 2,000 enemies each
// (a levels.json of some 90 KB, written into a copy of the game's data, every per-design list
// of the other files stretched to 200 entries), read by GameData and then built into the game
// scene the way a match starts; and a levels.json padded with 10 MB of whitespace.
//
// Peak memory is the process's (ru_maxrss), reported as a counter after each benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDesigns = 200;
constexpr int kEnemies = 2000;

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// Lists with one entry per shipped design grow to kDesigns, repeating their entries.
void Stretch(nlohmann::json& j, size_t designs) {
  if (j.is_array() && j.size() == designs) {
    nlohmann::json longer = nlohmann::json::array();
    for (int i = 0; i < kDesigns; ++i) longer.push_back(j[static_cast<size_t>(i) % designs]);
    j = longer;
    return;
  }
  if (j.is_structured())
    for (auto& v : j) Stretch(v, designs);
}

// The copy of the data with the largest designs; `padding` bytes of spaces end levels.json.
std::string LargeData(size_t padding) {
  const fs::path dir = fs::temp_directory_path() / ("legion_bench_data_" + std::to_string(padding));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path shipped = GameData::DefaultDirectory();
  nlohmann::json levels = ReadJson(shipped / "levels.json");
  const size_t designs = levels["levels"].size();
  for (const auto& e : fs::directory_iterator(shipped)) {
    if (e.path().extension() != ".json" || e.path().filename() == "levels.json") continue;
    nlohmann::json j = ReadJson(e.path());
    Stretch(j, designs);
    std::ofstream(dir / e.path().filename()) << j.dump();
  }
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kDesigns; ++i) {
    nlohmann::json l = levels["levels"][static_cast<size_t>(i) % designs];
    // Five blocks of 20 by 20, one behind the other.
    l["formation"] = nlohmann::json::array();
    for (int k = 0; k < kEnemies / 400; ++k)
      l["formation"].push_back({{"shape", "block"},
                                {"rows", 20},
                                {"columns", 20},
                                {"spacing", 3.0},
                                {"at", {0, k * 62}}});
    l["enemiesNeeded"] = kEnemies;
    list.push_back(l);
  }
  levels["levels"] = list;
  std::ofstream(dir / "levels.json") << levels.dump() << std::string(padding, ' ');
  return dir.string();
}

void ReportPeak(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadLargestDesigns(benchmark::State& state) {
  const std::string dir = LargeData(0);
  for (auto _ : state) benchmark::DoNotOptimize(GameData::LoadFrom(dir));
  ReportPeak(state);
}
BENCHMARK(BM_LoadLargestDesigns)->Unit(benchmark::kMillisecond);

// Loading, then the boot scene and the game scene built as a run starts them.
void BM_StartAGameOnTheLargestDesigns(benchmark::State& state) {
  const std::string dir = LargeData(0);
  for (auto _ : state) {
    std::string error;
    if (!GameData::Use(dir, &error)) state.SkipWithError(error.c_str());
    std::unique_ptr<ProgressStore> store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    {
      Engine engine(1);
      engine.RegisterScene(0, BuildBootScene);
      engine.RegisterScene(1, BuildGameScene);
      engine.LoadScene(0);
      engine.Frame(1.0f / 60.0f);
      engine.Frame(1.0f / 60.0f);
    }
    PlayerPrefs::SetStore(nullptr);
  }
  ReportPeak(state);
}
BENCHMARK(BM_StartAGameOnTheLargestDesigns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadTenMegabytesOfWhitespace(benchmark::State& state) {
  const std::string dir = LargeData(10u << 20);
  for (auto _ : state) benchmark::DoNotOptimize(GameData::LoadFrom(dir));
  ReportPeak(state);
}
BENCHMARK(BM_LoadTenMegabytesOfWhitespace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
