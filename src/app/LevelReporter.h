#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

class Engine;
class GameManager;

// Watches the match from outside after every frame and prints one line per finished level:
//
//   level 3: won in 142.5 s game time, 2 waves, 35 coins left
//   level 4: lost in 201.0 s game time, 3 waves, 0 coins left
//   level 5: unfinished after 600 s
//
// Game time is the scaled time from the start of the match (the play button, or level 1's own
// start) to the moment the level is decided; the line is printed when the result panel comes
// up, by which time the rewards are paid. A level that is not decided within ten minutes of game
// time, or a scene that never starts its match, ends the run as a failure.
//
// It also says when a run is over: once the stored level has gone past the last level asked
// for, or once one level has been lost kMaxLossesInARow times in a row.
class LevelReporter {
 public:
  static constexpr double kLevelTimeLimit = 600;
  static constexpr int kMaxLossesInARow = 3;
  // Seconds after the decision by which a result panel must be up (its delays are 0.8 and 1.5 s).
  static constexpr double kPanelWait = 2.0;

  // `levelTo` is the last level to play; -1 means the level the first match plays.
  LevelReporter(int levelTo, std::FILE* out);
  // For a horde run instead: one line per cleared wave and one when the run is over, which
  // ends the report.
  //
  //   horde wave 3: cleared in 61.2 s game time, 120 enemies, 412 coins; most at once 120
  //   enemies, 155 of ours, 180 fighting
  // (the most enemies standing at once in the wave, the most soldiers and card units of the
  // player's, and the most of both within reach of a foe or shooting at one: BattleCensus)
  //   horde: run over on wave 4 after 240.8 s game time, best 3
  static LevelReporter Horde(std::FILE* out);

  void AfterFrame(Engine& engine);

  // The run has reached its end (it may still be running frames).
  bool finished() const { return finished_; }
  // A level did not finish in time; the run must end with a failure.
  bool failed() const { return failed_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  enum class State { NoMatch, Running, Decided, Reported };

  void Print(const std::string& line);
  void Report();
  void Fail(int level);

  void HordeFrame(const GameManager& gm, double dt);

  bool horde_ = false;
  int hordeWave_ = 0;    // the wave being fought
  int waveEnemies_ = 0;  // its enemies, cars included, once formed
  int mostEnemies_ = 0, mostOurs_ = 0, mostFighting_ = 0;
  double waveTime_ = 0;
  int levelTo_;
  std::FILE* out_;
  int load_ = -1;
  Ref<GameManager> gm_;
  State state_ = State::NoMatch;
  double clock_ = 0;  // game time in the current state
  int level_ = 0;
  double matchTime_ = 0;
  bool won_ = false;
  int waves_ = 0;
  int coins_ = 0;
  int lossesLevel_ = 0;
  int lossesInARow_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  std::vector<std::string> lines_;
};
