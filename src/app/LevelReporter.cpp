/*
 * Follows a game frame by frame and prints a line for each level decided or horde wave cleared.
 * AfterFrame looks up the GameManager again whenever a scene has loaded, then steps from NoMatch
 * through Running and Decided to Reported, where the next load starts the cycle over. A horde run
 * stays in Running and passes its frames to HordeFrame. Waiting longer than kLevelTimeLimit sets
 * failed_ along with finished_, and once finished_ is set further frames are ignored.
 */
#include "app/LevelReporter.h"

#include <algorithm>

#include "match/BattleCensus.h"
#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/SceneParts.h"

namespace {

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

LevelReporter::LevelReporter(int levelTo, std::FILE* out) : levelTo_(levelTo), out_(out) {}

LevelReporter LevelReporter::Horde(std::FILE* out) {
  // A levelTo of -1 also switches off AfterFrame's test of the stored level against the last one
  // wanted.
  LevelReporter r(-1, out);
  r.horde_ = true;
  return r;
}

void LevelReporter::HordeFrame(const GameManager& gm, double dt) {
  matchTime_ += dt;
  waveTime_ += dt;
  char seconds[32];
  // The match's counter moving past the remembered wave means that wave was cleared, so its line
  // goes out before the figures are reset for the next.
  if (gm.hordeWave > hordeWave_) {
    std::snprintf(seconds, sizeof seconds, "%.1f", waveTime_);
    Print("horde wave " + std::to_string(hordeWave_) + ": cleared in " + seconds +
          " s game time, " + Plural(waveEnemies_, "enemy", "enemies") + ", " +
          Plural(gm.coinCount, "coin", "coins") + "; most at once " + std::to_string(mostEnemies_) +
          " enemies, " + std::to_string(mostOurs_) + " of ours, " + std::to_string(mostFighting_) +
          " fighting");
    hordeWave_ = gm.hordeWave;
    waveTime_ = 0;
    waveEnemies_ = 0;
    mostEnemies_ = mostOurs_ = mostFighting_ = 0;
  }
  // How big the battle got: the field is counted every frame.
  const BattleCensus census = BattleCensus::Take(gm);
  mostEnemies_ = std::max(mostEnemies_, census.enemies);
  mostOurs_ = std::max(mostOurs_, census.PlayerSide());
  mostFighting_ = std::max(mostFighting_, census.Fighting());
  // After the line of a cleared wave: the next one is counted in the frame that clears it.
  waveEnemies_ = std::max(waveEnemies_, gm.totalEnemiesCount);
  if (!gm.gameIsRunning) {
    // Said once the lose panel is up, by which time the run's gems are paid.
    clock_ += dt;
    // The wait is bounded, so a panel that fails to show cannot hold back the final line.
    if (!Shown(gm.losePanel) && clock_ < kPanelWait) return;
    // Both clocks keep growing while the panel is awaited, so the difference stays fixed at the
    // end of the run: 102.0 - 2.5 gives the same 99.5 as 100.0 - 0.5.
    std::snprintf(seconds, sizeof seconds, "%.1f", matchTime_ - clock_);
    Print("horde: run over on wave " + std::to_string(gm.hordeWave) + " after " + seconds +
          " s game time, best " + std::to_string(StoredValues::HordeBest()));
    finished_ = true;
  } else if (waveTime_ > kLevelTimeLimit) {
    // The limit applies to waveTime_, which restarts with each cleared wave, so a whole run may
    // last far longer.
    Print("horde wave " + std::to_string(hordeWave_) + ": unfinished after " +
          std::to_string(static_cast<int>(kLevelTimeLimit)) + " s");
    failed_ = true;
    finished_ = true;
  }
}

void LevelReporter::Print(const std::string& line) {
  // Kept even when there is no output stream.
  lines_.push_back(line);
  if (out_) {
    std::fprintf(out_, "%s\n", line.c_str());
    // Flushed at once, so a reader on a pipe sees the line as it happens and a later crash does
    // not lose it.
    std::fflush(out_);
  }
}

void LevelReporter::Fail(int level) {
  Print("level " + std::to_string(level) + ": unfinished after " +
        std::to_string(static_cast<int>(kLevelTimeLimit)) + " s");
  failed_ = true;
  finished_ = true;
}

void LevelReporter::AfterFrame(Engine& engine) {
  if (finished_) return;
  Scene* scene = engine.scene();
  if (!scene) return;
  if (engine.loadCount() != load_) {
    // Every level runs in a freshly loaded scene; a match left unfinished (the level chooser,
    // the home button) is simply dropped.
    load_ = engine.loadCount();
    gm_ = scene->FindObjectOfType<GameManager>(true);
    state_ = State::NoMatch;
    clock_ = 0;
    // Ends without failed_, as there is simply nothing to play. The > 0 test skips this when no
    // last level was given.
    if (gm_ && levelTo_ > 0 && gm_->currentLevel > levelTo_) {
      if (out_)
        std::fprintf(out_, "legion: the store is at level %d, past level %d: nothing to play\n",
                     gm_->currentLevel, levelTo_);
      finished_ = true;
      return;
    }
  }
  if (!gm_) return;  // the boot scene
  const GameManager& gm = *gm_;
  const double dt = Time::deltaTime();
  switch (state_) {
    case State::NoMatch:
      // A horde reporter is started only by a horde match; during any other the clock below runs
      // on towards Fail.
      if (gm.gameIsRunning && horde_ && gm.horde) {
        state_ = State::Running;
        hordeWave_ = gm.hordeWave;
        matchTime_ = waveTime_ = clock_ = 0;
        break;
      }
      if (gm.gameIsRunning && !horde_) {
        state_ = State::Running;
        level_ = gm.currentLevel;
        // With no last level given, the first one played becomes the last, so a single win ends
        // the run.
        if (levelTo_ < 0) levelTo_ = level_;
        matchTime_ = 0;
        clock_ = 0;
        break;
      }
      clock_ += dt;
      if (clock_ > kLevelTimeLimit) Fail(gm.currentLevel);
      break;
    case State::Running:
      if (horde_) {
        HordeFrame(gm, dt);
        break;
      }
      matchTime_ += dt;
      if (!gm.gameIsRunning) {
        // Only the last kill wins, and a loss never leaves the enemy count at zero.
        won_ = gm.totalEnemiesCount <= 0;
        // shadowLevel counts from 1. Outside the table the total falls back to waveNumber, and the
        // min below then changes nothing.
        const int d = gm.shadowLevel - 1;
        const int total = d >= 0 && d < static_cast<int>(gm.waveCountInLevels.size())
                              ? gm.waveCountInLevels[d]
                              : gm.waveNumber;
        // Caps the count at the level's waves: waveNumber 6 with a total of 5 reports 5.
        waves_ = std::min(gm.waveNumber, total);
        // Copied in the deciding frame, so the report holds that moment's coins even if they
        // change before the panel shows.
        coins_ = gm.coinCount;
        state_ = State::Decided;
        clock_ = 0;
      } else if (matchTime_ > kLevelTimeLimit) {
        Fail(level_);
      }
      break;
    case State::Decided:
      clock_ += dt;
      if (Shown(won_ ? gm.winPanel : gm.losePanel) || clock_ >= kPanelWait) Report();
      break;
    case State::Reported:
      // The player leaves through the panel's control, which reloads the scene.
      clock_ += dt;
      if (clock_ > kLevelTimeLimit) {
        if (out_)
          std::fprintf(out_, "legion: still on the result panel of level %d after %d s\n", level_,
                       static_cast<int>(kLevelTimeLimit));
        failed_ = true;
        finished_ = true;
      }
      break;
  }
}

void LevelReporter::Report() {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", matchTime_);
  Print("level " + std::to_string(level_) + ": " + (won_ ? "won" : "lost") + " in " + seconds +
        " s game time, " + Plural(waves_, "wave", "waves") + ", " +
        Plural(coins_, "coin left", "coins left"));
  state_ = State::Reported;
  clock_ = 0;
  if (won_) {
    lossesInARow_ = 0;
    if (level_ >= levelTo_) finished_ = true;
    return;
  }
  // Two losses on level 4 count 2, and a loss on level 5 then starts again at 1. A win sets the
  // count to 0, so the next loss counts 1 on any level.
  lossesInARow_ = lossesLevel_ == level_ ? lossesInARow_ + 1 : 1;
  lossesLevel_ = level_;
  if (lossesInARow_ >= kMaxLossesInARow) {
    if (out_)
      std::fprintf(out_, "legion: level %d lost %d times in a row, stopping\n", level_,
                   lossesInARow_);
    finished_ = true;
  }
}
