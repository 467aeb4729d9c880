// The progress store's costs: a flush (one committed WAL transaction with synchronous=FULL, so
// an fsync) after a few writes, and the reads game code makes while a scene loads.
//
// The store lives in a fresh directory under $LEGION_BENCH_DIR, else the system temp directory;
// point it at the file system you care about, since a flush costs what that disk's fsync costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/ProgressStore.h"

namespace fs = std::filesystem;

class TempStore {
 public:
  TempStore() {
    const char* base = std::getenv("LEGION_BENCH_DIR");
    std::string pattern =
        ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "bench-store-XXXXXX";
    if (::mkdtemp(pattern.data())) dir = pattern;
    std::string error;
    store = ProgressStore::Open((dir / "progress.db").string(), &error);
    if (!store) std::fprintf(stderr, "bench_store: %s\n", error.c_str());
  }
  ~TempStore() {
    store.reset();
    if (!dir.empty()) fs::remove_all(dir);
  }

  fs::path dir;
  std::unique_ptr<ProgressStore> store;
};

// The keys a real progress file holds: the level chain, the wallet, settings and one upgrade
// level per card type.
static std::vector<std::string> GameKeys(int count) {
  std::vector<std::string> keys = {"currentLevel", "lostCount", "checkReward", "newCard",
                                   "moneyCount",   "gemCount",  "skillLevel",  "upgradeTut",
                                   "MusicState",   "SFXState"};
  for (int i = 0; static_cast<int>(keys.size()) < count; ++i) {
    keys.push_back("upgradeLevels" + std::to_string(i));
  }
  keys.resize(count);
  return keys;
}

static void BM_SaveAfterWrites(benchmark::State& state) {
  TempStore temp;
  if (!temp.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::string> keys = GameKeys(static_cast<int>(state.range(0)));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (const std::string& key : keys) temp.store->SetInt(key, round);
    state.ResumeTiming();
    temp.store->Save();
  }
  if (!temp.store->LastError().empty()) state.SkipWithError(temp.store->LastError().c_str());
  state.counters["writes"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_SaveAfterWrites)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_GetInt(benchmark::State& state) {
  TempStore temp;
  if (!temp.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::vector<std::string> keys = GameKeys(30);
  for (std::size_t i = 0; i < keys.size(); ++i) temp.store->SetInt(keys[i], static_cast<int>(i));
  temp.store->Save();
  // Half the reads ask for keys the store lacks, as first runs and new card types do.
  std::vector<std::string> reads = keys;
  for (int i = 30; i < 60; ++i) reads.push_back("upgradeLevels" + std::to_string(i));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.store->GetInt(reads[next]));
    next = next + 1 == reads.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_GetInt);

BENCHMARK_MAIN();
