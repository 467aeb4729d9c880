// The game played end to end by its built-in bot, through the real binary: a fresh store played
// from level 1, the store it leaves behind, the input record fed back, and the ways a run can go
// wrong. The bot plays at fast-forward, as a player may, which halves the frames of every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Sanitizers.h"
#include "platform/store/ProgressStore.h"
#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";
const std::string kData = GameData::DefaultDirectory();

// The long run plays levels 1 to kLastLevel. Under the sanitizers a frame costs about five times
// more, so there it stops after level 3 to keep the suite's time in bounds; the checks hold for
// any range that starts at level 1.
#if LEGION_ASAN
constexpr int kLastLevel = 3;
#else
constexpr int kLastLevel = 5;
#endif

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
  std::vector<std::string> levelLines;
  std::string ranLine;  // "legion: ran N frames"
};

RunResult Legion(const std::string& args) {
  static int count = 0;
  const fs::path log = fs::temp_directory_path() / ("legion-e2e-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(count++) + ".log");
  const std::string cmd = "'" + kBinary + "' " + args + " > '" + log.string() + "' 2>&1";
  RunResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  r.output = ss.str();
  fs::remove(log);
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("level ", 0) == 0) r.levelLines.push_back(line);
    if (line.rfind("legion: ran ", 0) == 0) r.ranLine = line;
  }
  return r;
}

struct LevelLine {
  int level = 0;
  bool won = false;
  double seconds = 0;
  int waves = 0;
  int coins = 0;
};

std::optional<LevelLine> Parse(const std::string& line) {
  LevelLine l;
  char result[8] = {}, wavesWord[8] = {}, coinsWord[8] = {};
  int end = -1;
  const int got =
      std::sscanf(line.c_str(), "level %d: %7s in %lf s game time, %d %7[a-z], %d %7[a-z] left%n",
                  &l.level, result, &l.seconds, &l.waves, wavesWord, &l.coins, coinsWord, &end);
  if (got != 7 || end != static_cast<int>(line.size())) return std::nullopt;
  const std::string r = result;
  if (r != "won" && r != "lost") return std::nullopt;
  if (std::string(wavesWord) != (l.waves == 1 ? "wave" : "waves")) return std::nullopt;
  if (std::string(coinsWord) != (l.coins == 1 ? "coin" : "coins")) return std::nullopt;
  // One decimal of game time, as the lines are written.
  const size_t dot = line.find('.');
  if (dot == std::string::npos || line.compare(dot + 2, 2, " s") != 0) return std::nullopt;
  l.won = r == "won";
  return l;
}

// Every key the game keeps, with its value, or nothing when the key is missing.
using Snapshot = std::map<std::string, std::optional<int>>;

Snapshot ReadStore(const std::string& path) {
  std::string error;
  std::unique_ptr<ProgressStore> store = ProgressStore::Open(path, &error);
  EXPECT_TRUE(store) << error;
  Snapshot s;
  if (!store) return s;
  std::vector<std::string> keys = {"currentLevel", "lostCount",   "moneyCount", "gemCount",
                                   "skillLevel",   "checkReward", "newCard",    "upgradeTut",
                                   "MusicState",   "SFXState"};
  for (int i = 0; i < 12; ++i) keys.push_back("upgradeLevels" + std::to_string(i));
  for (const std::string& k : keys)
    s[k] = store->HasKey(k) ? std::optional<int>(store->GetInt(k)) : std::nullopt;
  return s;
}

std::string Describe(const Snapshot& s) {
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + (v ? std::to_string(*v) : "-") + " ";
  return out;
}

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("legion-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  static const GameData& Data() {
    static const GameData data = GameData::LoadFrom(kData);
    return data;
  }
  static int WavesOf(int level) {
    const int designs = static_cast<int>(Data().levels.size());
    int d = level;
    while (d > designs) d -= 10;
    return Data().levels[d - 1].waveCount;
  }

  // The lines of a run from level 1 follow the rules of progress: each is a finished level, a win
  // moves on to the next level and a loss plays the same one again, the run ends with the last
  // level won or with one level lost three times running. Returns what the store must then hold.
  static Snapshot CheckLinesFromLevelOne(const RunResult& run, int lastLevel) {
    int level = 1, money = 0, gems = 0, lossesInARow = 0;
    for (const std::string& text : run.levelLines) {
      const std::optional<LevelLine> line = Parse(text);
      EXPECT_TRUE(line) << "not a level line: " << text << "\n" << run.output;
      if (!line) break;
      const int l = line->level;
      EXPECT_EQ(l, level) << text;
      EXPECT_GT(line->seconds, 0) << text;
      EXPECT_LE(line->seconds, 600) << text;
      EXPECT_GE(line->waves, 1) << text;
      EXPECT_LE(line->waves, WavesOf(l)) << text;
      if (line->won) {
        // A win pays for the level it moves to, a loss half of what a win would have paid.
        money += (l + 1) * 50;
        gems += (l + 1) * 5;
        level = l + 1;
        lossesInARow = 0;
      } else {
        money += (l * 50 + 50) / 2;
        gems += (l * 5 + 5) / 2;
        ++lossesInARow;
      }
    }
    if (lossesInARow == 0)
      EXPECT_EQ(level, lastLevel + 1) << run.output;
    else
      EXPECT_EQ(lossesInARow, 3) << run.output;
    EXPECT_EQ(run.output.find("unfinished"), std::string::npos) << run.output;
    Snapshot s;
    s["currentLevel"] = level;
    s["moneyCount"] = money;
    s["gemCount"] = gems;
    s["lostCount"] = lossesInARow;
    return s;
  }

  fs::path dir;
};

TEST_F(Autoplay, AFreshStorePlayedFromLevelOneFollowsTheRulesAndItsRecordReplaysExactly) {
  const std::string args = "--headless --autoplay --levels 1-" + std::to_string(kLastLevel) +
                           " --seed 11 --store '" + Path("played.db") + "' --record '" +
                           Path("run.rec") + "'";
  const RunResult run = Legion(args);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(run.levelLines.empty()) << run.output;
  const Snapshot expected = CheckLinesFromLevelOne(run, kLastLevel);
  const Snapshot played = ReadStore(Path("played.db"));
  // Between levels the bot spends: the wallet is what the levels paid less exactly the prices
  // of the upgrades and skills the store holds as bought.
  const ProgressionData& prog = Data().progression;
  int spentMoney = 0, spentGems = 0, upgrades = 0;
  for (size_t i = 0; i < Data().unitTypes.size(); ++i) {
    const int level = played.at("upgradeLevels" + std::to_string(i)).value_or(0);
    EXPECT_GE(level, 1) << i;
    for (int l = 1; l < level; ++l) spentMoney += prog.firstPrices[i] + 25 * l;
    upgrades += level - 1;
  }
  const int skillLevel = played.at("skillLevel").value_or(0);
  for (int k = 0; k < skillLevel - 1; ++k) spentGems += prog.skillPrices[k];
  EXPECT_GT(upgrades, 0) << Describe(played);
  EXPECT_GT(skillLevel, 1) << Describe(played);
  for (const auto& [key, value] : expected) {
    const int spent = key == "moneyCount" ? spentMoney : key == "gemCount" ? spentGems : 0;
    EXPECT_EQ(played.at(key), *value - spent) << key << ": " << Describe(played);
  }

  // Fed back into another fresh store, the record plays the same run.
  const RunResult replay =
      Legion("--headless --replay '" + Path("run.rec") + "' --store '" + Path("replayed.db") + "'");
  ASSERT_EQ(replay.status, 0) << replay.output;
  EXPECT_EQ(replay.levelLines, run.levelLines) << replay.output;
  EXPECT_EQ(replay.ranLine, run.ranLine);
  EXPECT_EQ(ReadStore(Path("replayed.db")), played);
}

TEST_F(Autoplay, TheSameSeedPlaysTheSameWay) {
  const std::string args = " --headless --autoplay --levels 1-1 --seed 23 --store '";
  const RunResult first = Legion(args + Path("first.db") + "'");
  const RunResult second = Legion(args + Path("second.db") + "'");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_FALSE(first.levelLines.empty()) << first.output;
  EXPECT_EQ(second.levelLines, first.levelLines);
  EXPECT_EQ(second.ranLine, first.ranLine);
  EXPECT_EQ(ReadStore(Path("second.db")), ReadStore(Path("first.db")));
}

TEST_F(Autoplay, ALaterFirstLevelIsReachedThroughTheLevelChooser) {
  const RunResult run =
      Legion("--headless --autoplay --levels 3-3 --seed 5 --store '" + Path("store.db") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(run.levelLines.empty()) << run.output;
  for (const std::string& text : run.levelLines) {
    const std::optional<LevelLine> line = Parse(text);
    ASSERT_TRUE(line) << text;
    EXPECT_EQ(line->level, 3) << text;
  }
  // Level 1 was left for the chooser before it was won or lost: the wallet holds the rewards
  // of level 3 alone.
  int money = 0, losses = 0;
  bool won = false;
  for (const std::string& text : run.levelLines) {
    won = Parse(text)->won;
    money += won ? 4 * 50 : (3 * 50 + 50) / 2;
    losses = won ? 0 : losses + 1;
  }
  const Snapshot s = ReadStore(Path("store.db"));
  EXPECT_EQ(s.at("currentLevel"), won ? 4 : 3) << Describe(s);
  EXPECT_EQ(s.at("moneyCount"), money) << Describe(s);
  EXPECT_EQ(s.at("lostCount"), losses) << Describe(s);
}

TEST_F(Autoplay, AStorePastTheLastLevelAskedForPlaysNothing) {
  {
    std::string error;
    std::unique_ptr<ProgressStore> s = ProgressStore::Open(Path("store.db"), &error);
    ASSERT_TRUE(s) << error;
    s->SetInt("currentLevel", 6);
    s->Save();
  }
  const RunResult run =
      Legion("--headless --autoplay --levels 2-4 --store '" + Path("store.db") + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(run.levelLines.empty()) << run.output;
  EXPECT_NE(run.output.find("past level 4"), std::string::npos) << run.output;
  EXPECT_EQ(ReadStore(Path("store.db")).at("currentLevel"), 6);
}

TEST_F(Autoplay, AHordeRunFromAChosenWaveStartsThereAndLeavesTheStoreAsItWas) {
  // Small waves, so the bot clears the first of the run in a few seconds.
  const fs::path data = dir / "data";
  fs::copy(kData, data, fs::copy_options::recursive);
  nlohmann::json horde;
  {
    std::ifstream in(data / "horde.json");
    in >> horde;
  }
  horde["firstEnemies"] = 6;
  horde["enemiesPerWave"] = 2;
  std::ofstream(data / "horde.json") << horde.dump(2);
  const std::string store = " --data '" + data.string() + "' --store '" + Path("store.db") + "'";
  {
    std::string error;
    std::unique_ptr<ProgressStore> s = ProgressStore::Open(Path("store.db"), &error);
    ASSERT_TRUE(s) << error;
    s->SetInt("currentLevel", Data().horde.unlockLevel);
    s->SetInt("hordeBest", 2);
    s->Save();
  }
  // The menu writes what a first look at it writes; what follows must not change a key.
  ASSERT_EQ(Legion("--headless --frames 60" + store).status, 0);
  const Snapshot before = ReadStore(Path("store.db"));
  const RunResult run =
      Legion("--headless --autoplay --horde --horde-wave 4 --seed 3 --frames 4500" + store);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("horde wave 4: cleared in "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("horde wave 3"), std::string::npos) << run.output;
  EXPECT_EQ(ReadStore(Path("store.db")), before);
  std::string error;
  std::unique_ptr<ProgressStore> after = ProgressStore::Open(Path("store.db"), &error);
  ASSERT_TRUE(after) << error;
  EXPECT_EQ(after->GetInt("hordeBest", -1), 2);
}

TEST_F(Autoplay, ALevelThatCannotEndIsReportedUnfinishedAndFailsTheRun) {
  // Level 1 with no coins: no card can be bought, so no battle can start.
  const fs::path data = dir / "data";
  fs::copy(kData, data, fs::copy_options::recursive);
  nlohmann::json design;
  {
    std::ifstream in(data / "levels" / "01.json");
    in >> design;
  }
  design["coins"] = 0;
  std::ofstream(data / "levels" / "01.json") << design.dump(2);
  const RunResult run = Legion("--headless --autoplay --levels 1-1 --data '" + data.string() +
                               "' --store '" + Path("store.db") + "'");
  EXPECT_NE(run.status, 0) << run.output;
  ASSERT_EQ(run.levelLines.size(), 1u) << run.output;
  EXPECT_EQ(run.levelLines[0], "level 1: unfinished after 600 s");
}

struct MisuseCase {
  const char* name;
  std::string args;
  std::string mentions;
};

void PrintTo(const MisuseCase& c, std::ostream* os) {
  *os << "legion " << c.args;
}

class AutoplayMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(AutoplayMisuse, StopsAtOnceWithOneLineSayingWhatIsWrong) {
  const fs::path bad =
      fs::temp_directory_path() / ("legion-bad-" + std::to_string(::getpid()) + ".rec");
  std::ofstream(bad) << "legion-input 1\nseed 3\nscreen 720 1280\nframe-time 0.0166666675\n"
                        "levels -1 -1\nframes 5\n2 10 10 1 0 0 0\n";  // cut short
  std::string args = GetParam().args;
  const std::string marker = "BAD";
  if (const size_t at = args.find(marker); at != std::string::npos)
    args.replace(at, marker.size(), bad.string());
  const RunResult run = Legion(args);
  fs::remove(bad);
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(GetParam().mentions), std::string::npos) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoplayMisuse,
    ::testing::Values(
        MisuseCase{"RecordCutShort", "--headless --replay BAD", "no 'end' line"},
        MisuseCase{"RecordMissing", "--headless --replay /nonexistent/run.rec",
                   "/nonexistent/run.rec"},
        MisuseCase{"ReplayWithTheBot", "--headless --autoplay --replay BAD", "drop --autoplay"},
        MisuseCase{"RecordInAWindow", "--autoplay --record x.rec", "need --headless"},
        MisuseCase{"RecordWithoutTheBot", "--headless --record x.rec", "add --autoplay"},
        MisuseCase{"LevelsWithoutTheBot", "--headless --levels 1-2", "add --autoplay"},
        MisuseCase{"HordeWithoutTheBot", "--headless --horde", "add --autoplay"},
        MisuseCase{"HordeWithLevels", "--headless --autoplay --horde --levels 3", "drop --levels"},
        MisuseCase{"HordeWaveWithoutTheHorde", "--headless --autoplay --horde-wave 4",
                   "add --horde"},
        MisuseCase{"HordeWavePastTheLast", "--headless --autoplay --horde --horde-wave 100001",
                   "from 1 to 100000, not 100001"}),
    [](const ::testing::TestParamInfo<MisuseCase>& info) { return std::string(info.param.name); });

}  // namespace
