// A whole level played by the built-in bot, headless, timing the frames of the battle: from
// a few seconds after the first landing of the first wave on, every frame of the fight with
// the real enemy templates, ring, effects and physics. The level is chosen by the argument (30 is
// the largest design: about 150 enemies with the reserve).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/BootScene.h"
#include "scene/GameData.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_LevelBattleFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string error;
  if (!GameData::Use(GameData::DefaultDirectory(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto store = ProgressStore::OpenInMemory();
  PlayerPrefs::SetStore(store.get());
  Time::Reset();
  Input::Reset();
  Screen::SetSize(720, 1280);
  Engine engine(7);
  engine.RegisterScene(0, BuildBootScene);
  engine.RegisterScene(1, BuildGameScene);
  AutoplayBot::Options options;
  options.levelFrom = level;  // the bot walks there through the level chooser
  options.frameTime = kFrame;
  AutoplayBot bot(options);
  engine.LoadScene(0);

  auto frame = [&] {
    Input::BeginFrame();
    bot.Step(engine);
    engine.Frame(kFrame);
  };
  auto inBattle = [&] {
    Scene* s = engine.scene();
    GameManager* gm = s ? s->FindObjectOfType<GameManager>() : nullptr;
    return gm && gm->currentLevel == level && gm->oneLanded;
  };
  int guard = 0;
  while (!inBattle() && ++guard < 60 * 60 * 20) frame();
  if (!inBattle()) {
    state.SkipWithError("the bot never reached the battle");
    PlayerPrefs::SetStore(nullptr);
    return;
  }
  // The first seconds of the first fight still fill the pools (every sensor, effect and
  // routine used for the first time takes its memory then): they are played before the timing
  // starts, so that the figures are those of a fight running on what it has.
  constexpr int kWarmUp = 480;
  for (int i = 0; i < kWarmUp; ++i) frame();
  GameManager* manager = engine.scene()->FindObjectOfType<GameManager>();
  const int wave = manager ? manager->waveNumber : 0;
  int enemies = 0;
  // The thread's heap allocations (operator new, and the blocks Bullet takes from the heap),
  // counted around each frame alone, so the bot's own bookkeeping stays out, and over the
  // frames of the fighting wave only: a new wave builds its enemies.
  uint64_t allocations = 0, bulletAllocations = 0;
  int fightingFrames = 0;
  for (auto _ : state) {
    Input::BeginFrame();
    bot.Step(engine);
    const uint64_t before = AllocationCounter::Count();
    const uint64_t bulletBefore = AllocationCounter::LibraryCount();
    engine.Frame(kFrame);
    GameManager* gm = engine.scene()->FindObjectOfType<GameManager>();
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
  PlayerPrefs::SetStore(nullptr);
}
// 1,200 frames (20 s at 60 fps; 40 s of game time under the bot's fast-forward).
BENCHMARK(BM_LevelBattleFrame)->Arg(30)->Arg(10)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
