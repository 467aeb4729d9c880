// bench_level's battle in the browser: the same level, engine seed and frames
// (bench/LevelBattle.h), played in the page with nothing drawn, printing the engine's logic and
// physics time a frame of the timed frames. scripts/web-bench builds it (the legion_web_bench
// target) and runs it in headless chromium next to the desktop's bench_level. Arguments: [level]
// (30 by default, the largest design).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BotBench.h"
#include "LevelBattle.h"
#include "match/GameManager.h"
#include "platform/core/FrameStats.h"
#include "scene/GameData.h"

namespace {

int Run(int argc, char** argv) {
  using namespace BotBench;
  const int level = argc > 1 ? std::atoi(argv[1]) : 30;
  if (level < 1) {
    std::fprintf(stderr, "level_battle: the level is a number from 1, not '%s'\n", argv[1]);
    return 2;
  }
  std::string error;
  if (!GameData::Use(GameData::DefaultDirectory(), &error)) {
    std::fprintf(stderr, "level_battle: %s\n", error.c_str());
    return 1;
  }
  BotGame game(level);
  if (!ReachBattle(game, error)) {
    std::fprintf(stderr, "level_battle: %s\n", error.c_str());
    return 1;
  }
  GameManager* manager = game.Manager();
  const int wave = manager ? manager->waveNumber : 0;
  int fightingFrames = 0, enemies = 0;
  const double start = FrameStats::Now();
  for (int i = 0; i < kBattleFrames; ++i) {
    game.Frame();
    GameManager* gm = game.Manager();
    if (gm && gm == manager && gm->waveNumber == wave) ++fightingFrames;
    if (gm) enemies = static_cast<int>(gm->currentEnemies.size());
  }
  const double wall = FrameStats::Now() - start;
  const FrameStats::Totals& t = FrameStats::totals();
  const double frames = static_cast<double>(std::max(t.frames, 1LL));
  std::printf(
      "level %d: %lld battle frames; logic mean %.4f ms; physics mean %.4f ms; frame with the "
      "bot %.4f ms; %d fighting frames, %d enemies left\n",
      level, t.frames, t.sum.logic / frames, t.sum.physics / frames, wall / frames, fightingFrames,
      enemies);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  // The page's runtime outlives main: the runner learns the status from onExit.
  emscripten_force_exit(status);
  return status;
}
