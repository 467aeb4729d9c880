#pragma once
// The horde battle bench_horde times, in one place for the desktop benchmark and the browser's
// (bench/web/horde_battle.cpp, scripts/web-bench --horde), so both play the very same frames.
// The built-in bot opens the horde from the menu of the plan's level on a copy of the game's
// data whose first wave is the plan's army (bench/data/horde.json): its squads and its coins
// fill the open board with a launch of two hundred, its design strikes softer, so that launch
// stands through the counted frames, and its enemies are tougher, with a reserve behind the
// thousand on the field that marches in as they fall, so the field stays a thousand strong.
// Once the launch is down and the horde's charge has met it, every frame of the launch's own
// fight is counted: its logic and its physics steps apart, as the game's frame stats split
// them, the heap allocations made inside it, and who is fighting (BattleCensus, taken after the
// frame and outside its timing).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "BotBench.h"
#include "match/BattleCensus.h"
#include "match/GameManager.h"
#include "platform/core/AllocationCounter.h"
#include "platform/core/FrameStats.h"
#include "scene/GameData.h"

namespace BotBench {

// 900 frames: 15 s at 60 fps, 30 s of game time under the bot's fast-forward.
inline constexpr int kHordeFrames = 900;

// The horde's first wave standing in full and the bot's launch landed in it and met.
class HordeBattle {
 public:
  // Enemies within reach of a soldier by which the charge has met the launch.
  static constexpr int kMet = 100;
  // Frames played after the meeting before the count starts: the first blows fill the pools.
  static constexpr int kWarmUp = 120;

  // Plays to the battle on the plan `planFile`; ok() tells whether it got there, error() why not.
  explicit HordeBattle(const std::string& planFile) {
    std::ifstream in(planFile);
    const nlohmann::json plan = nlohmann::json::parse(in, nullptr, false);
    if (plan.is_discarded() || !plan.contains("level")) {
      error_ = planFile + ": not a horde plan";
      return;
    }
    const int level = plan["level"].get<int>();
    dataDir_ = WriteData(plan);
    if (!GameData::Use(dataDir_, &error_)) return;
    // What of the wave stands in the formation at once; the rest waits in the reserve and
    // marches in as the field thins, which keeps the field full through the counted frames.
    const HordeRules& rules = GameData::Current().horde;
    const int army = std::min(rules.EnemiesOfWave(1), rules.onField);
    game_ = std::make_unique<BotGame>(level, true);
    BotGame& g = *game_;
    // The wave is laid out a few enemies a frame; the bot waits until all of it stands.
    auto armyStanding = [&] {
      GameManager* gm = g.Manager();
      return gm && gm->horde && static_cast<int>(gm->currentEnemies.size()) >= army;
    };
    auto hordeOn = [&] {
      GameManager* gm = g.Manager();
      return gm && gm->horde && !gm->currentEnemies.empty();
    };
    int guard = 0;
    while (!hordeOn() && ++guard < kPatience) g.Frame();
    while (!armyStanding() && ++guard < kPatience) g.IdleFrame();
    while (!g.InBattle() && ++guard < kPatience) g.Frame();
    if (!g.InBattle()) {
      error_ = "the bot never reached the horde's battle";
      return;
    }
    // The horde charges the squads as they come down: the bench waits for the two to meet,
    // then for the first blows to fill the pools.
    auto met = [&] {
      GameManager* gm = g.Manager();
      if (!gm) return false;
      const BattleCensus c = BattleCensus::Take(*gm);
      mostOurs_ = std::max(mostOurs_, c.PlayerSide());
      thrown_ = std::max(thrown_, static_cast<int>(gm->currentSoldiers.size()));
      return c.enemiesInReach >= kMet;
    };
    while (!met() && ++guard < kPatience) g.Frame();
    if (!met()) {
      error_ = "the horde's charge never met the launch";
      return;
    }
    for (int i = 0; i < kWarmUp; ++i) g.Frame();
  }
  HordeBattle(const HordeBattle&) = delete;
  HordeBattle& operator=(const HordeBattle&) = delete;
  ~HordeBattle() {
    game_.reset();
    std::error_code ec;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
  }

  bool ok() const { return game_ && error_.empty(); }
  const std::string& error() const { return error_; }
  BotGame& game() { return *game_; }
  // The launch as it came down: its soldiers thrown, and the most of ours on the field at once.
  int thrown() const { return thrown_; }
  int mostOurs() const { return mostOurs_; }

 private:
  static nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
  }
  // The game's data with the plan's horde rules and design values laid over its own, and every
  // board cell open. The copy is this process's own: the game watches its data folder and loads
  // the scene anew when a file in it changes, so a second bench writing the same folder would
  // throw this one's battle away in the middle of its frames.
  static std::string WriteData(const nlohmann::json& plan) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("legion_bench_horde_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
    nlohmann::json horde = ReadJson(dir / "horde.json");
    for (auto it = plan["horde"].begin(); it != plan["horde"].end(); ++it) horde[it.key()] = *it;
    std::ofstream(dir / "horde.json") << horde.dump(1);
    // The design the horde plays on, with the plan's values over its own.
    char name[16];
    std::snprintf(name, sizeof name, "%02d.json", plan["level"].get<int>());
    const fs::path designFile = dir / "levels" / name;
    nlohmann::json design = ReadJson(designFile);
    for (auto it = plan["design"].begin(); it != plan["design"].end(); ++it) design[it.key()] = *it;
    std::ofstream(designFile) << design.dump(1);
    nlohmann::json board = ReadJson(dir / "board.json");
    board.erase("buyableCell");
    std::ofstream(dir / "board.json") << board.dump(1);
    return dir.string();
  }

  std::unique_ptr<BotGame> game_;
  std::string error_;
  std::string dataDir_;
  int thrown_ = 0, mostOurs_ = 0;
};

// The counted frames of a HordeBattle: Frame() plays one (the bot's move, then the game's frame)
// and counts it while the launch's own fight goes on; the bench stops counting when it is over.
class HordeTally {
 public:
  explicit HordeTally(HordeBattle& battle)
      : game_(battle.game()),
        manager_(game_.Manager()),
        wave_(manager_->hordeWave),
        launch_(manager_->waveNumber),
        atStart_(BattleCensus::Take(*manager_)),
        hordeAtStart_(atStart_.enemies + manager_->hiddenEnemiesCount),
        hordeLeft_(hordeAtStart_),
        reserveLeft_(manager_->hiddenEnemiesCount),
        leastEnemies_(atStart_.enemies),
        leastOurs_(atStart_.PlayerSide()) {}

  void Frame() {
    game_.BotMove();
    const FrameStats::Totals before = FrameStats::totals();
    const uint64_t allocationsBefore = AllocationCounter::Count();
    const uint64_t bulletBefore = AllocationCounter::LibraryCount();
    game_.EngineFrame();
    const uint64_t allocated = AllocationCounter::Count() - allocationsBefore;
    const uint64_t bulletAllocated = AllocationCounter::LibraryCount() - bulletBefore;
    const FrameStats::Totals& after = FrameStats::totals();
    GameManager* gm = game_.Manager();
    if (gm != manager_ || gm->hordeWave != wave_ || gm->waveNumber != launch_) return;
    logic_ += after.sum.logic - before.sum.logic;
    physics_ += after.sum.physics - before.sum.physics;
    allocations_ += allocated;
    bulletAllocations_ += bulletAllocated;
    const BattleCensus c = BattleCensus::Take(*gm);
    fighting_ += c.Fighting();
    enemiesInReach_ += c.enemiesInReach;
    soldiersInReach_ += c.soldiersInReach;
    unitsShooting_ += c.cardUnitsEngaged;
    enemies_ += c.enemies;
    ours_ += c.PlayerSide();
    mostFighting_ = std::max(mostFighting_, c.Fighting());
    leastEnemies_ = std::min(leastEnemies_, c.enemies);
    leastOurs_ = std::min(leastOurs_, c.PlayerSide());
    reserveLeft_ = gm->hiddenEnemiesCount;
    hordeLeft_ = c.enemies + reserveLeft_;
    ++frames_;
  }

  // Frames of the launch's fight counted so far.
  int frames() const { return frames_; }
  // Means over the counted frames: milliseconds of logic and physics a frame, allocations.
  double logicMs() const { return logic_ / Frames(); }
  double physicsMs() const { return physics_ / Frames(); }
  double frameMs() const { return (logic_ + physics_) / Frames(); }
  double allocationsPerFrame() const { return static_cast<double>(allocations_) / Frames(); }
  double bulletAllocationsPerFrame() const {
    return static_cast<double>(bulletAllocations_) / Frames();
  }
  uint64_t allocations() const { return allocations_; }
  uint64_t bulletAllocations() const { return bulletAllocations_; }
  // Units at a foe a frame: enemies and soldiers within reach of theirs, card units shooting.
  double fightingMean() const { return fighting_ / Frames(); }
  int fightingMost() const { return mostFighting_; }
  double enemiesInReachMean() const { return enemiesInReach_ / Frames(); }
  double soldiersInReachMean() const { return soldiersInReach_ / Frames(); }
  double unitsShootingMean() const { return unitsShooting_ / Frames(); }
  // What one unit at a foe costs of the frame, logic and physics together, in microseconds.
  double usPerFighter() const {
    return fighting_ > 0 ? 1000.0 * (logic_ + physics_) / fighting_ : 0;
  }
  // The field: at the start, on average, and at its thinnest.
  const BattleCensus& atStart() const { return atStart_; }
  double enemiesMean() const { return enemies_ / Frames(); }
  double oursMean() const { return ours_ / Frames(); }
  int enemiesLeast() const { return leastEnemies_; }
  int oursLeast() const { return leastOurs_; }
  // The horde's losses over the counted frames, on the field and from its reserve, and what of
  // the reserve is left.
  int enemiesFallen() const { return hordeAtStart_ - hordeLeft_; }
  int reserveLeft() const { return reserveLeft_; }

 private:
  double Frames() const { return std::max(frames_, 1); }

  BotGame& game_;
  GameManager* manager_;
  int wave_, launch_;
  BattleCensus atStart_;
  int hordeAtStart_, hordeLeft_, reserveLeft_;
  int frames_ = 0;
  double logic_ = 0, physics_ = 0;
  uint64_t allocations_ = 0, bulletAllocations_ = 0;
  double fighting_ = 0, enemiesInReach_ = 0, soldiersInReach_ = 0, unitsShooting_ = 0;
  double enemies_ = 0, ours_ = 0;
  int mostFighting_ = 0, leastEnemies_, leastOurs_;
};

}  // namespace BotBench
