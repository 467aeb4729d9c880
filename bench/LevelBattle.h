#pragma once
// The battle bench_level times, in one place for the desktop benchmark and the browser's
// (bench/web/level_battle.cpp, scripts/web-bench), so both play the very same frames: the bot
// walks to the level's first fight, the fight's first seconds are played untimed, and every
// frame after them is a battle frame.
#include <string>

#include "BotBench.h"
#include "platform/core/FrameStats.h"

namespace BotBench {

// The first seconds of the first fight still fill the pools (every sensor, effect and routine
// used for the first time takes its memory then): they are played before the timing starts, so
// that the figures are those of a fight running on what it has.
inline constexpr int kBattleWarmUp = 480;
// 1,200 frames: 20 s at 60 fps, 40 s of game time under the bot's fast-forward.
inline constexpr int kBattleFrames = 1200;

// Plays `game` to its level's battle and through the warm-up; false with one line in `error`
// when the bot never gets there. The frame figures are cleared: FrameStats::totals() then
// holds the timed frames alone.
inline bool ReachBattle(BotGame& game, std::string& error) {
  int guard = 0;
  while (!game.InBattle() && ++guard < kPatience) game.Frame();
  if (!game.InBattle()) {
    error = "the bot never reached the battle of level " + std::to_string(game.level());
    return false;
  }
  for (int i = 0; i < kBattleWarmUp; ++i) game.Frame();
  FrameStats::Reset();
  return true;
}

}  // namespace BotBench
