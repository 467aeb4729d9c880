// difficulty.json: the shipped strength curve, and how a designer's mistake in it is reported.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

TEST(DifficultyDataShipped, EveryDesignHasAStrengthThatRisesWithoutAWall) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  const DifficultyData& c = d.difficulty;
  ASSERT_EQ(c.enemyHealth.size(), d.levels.size());
  ASSERT_EQ(c.killCoins.size(), d.levels.size());
  ASSERT_EQ(c.enemyDamage.size(), d.levels.size());
  // The tutorial is played at the enemies' designer health and pay.
  EXPECT_FLOAT_EQ(c.enemyHealth[0], 1);
  EXPECT_FLOAT_EQ(c.killCoins[0], 1);
  EXPECT_FLOAT_EQ(c.enemyDamage[0], 1);
  for (size_t i = 1; i < d.levels.size(); ++i) {
    // Never easier than the design before, and never a jump a new player meets as a wall.
    EXPECT_GE(c.enemyHealth[i], c.enemyHealth[i - 1]) << "design " << i + 1;
    EXPECT_LE(c.enemyHealth[i], c.enemyHealth[i - 1] * 1.2f) << "design " << i + 1;
    EXPECT_GE(c.enemyDamage[i], c.enemyDamage[i - 1]) << "design " << i + 1;
    EXPECT_LE(c.enemyDamage[i], c.enemyDamage[i - 1] * 1.2f) << "design " << i + 1;
    // A kill never pays more than in the design before: the player does not grow ever richer.
    EXPECT_LE(c.killCoins[i], c.killCoins[i - 1]) << "design " << i + 1;
    // Every kill still pays something, or the coins a wave wins stop answering the fight.
    EXPECT_GE(c.killCoins[i], 0.25f) << "design " << i + 1;
  }
}

// A copy of the data directory with one edit in difficulty.json.
class DifficultyDataErrors : public ::testing::TestWithParam<std::array<std::string, 3>> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-difficulty-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const auto& f : fs::directory_iterator(fs::path(GameData::DefaultDirectory())))
      fs::copy_file(f.path(), dir / f.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(DifficultyDataErrors, NameTheFileThePlaceAndTheProblem) {
  const auto& [from, to, expected] = GetParam();
  const fs::path file = dir / "difficulty.json";
  std::stringstream ss;
  ss << std::ifstream(file).rdbuf();
  std::string text = ss.str();
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file) << text;
  std::string message;
  try {
    GameData::LoadFrom(dir.string());
  } catch (const DataError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find(expected), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DifficultyDataErrors,
    ::testing::Values(
        // One design short, one design too many.
        std::array<std::string, 3>{"\"enemyHealth\": [1.00, ", "\"enemyHealth\": [",
                                   "/enemyHealth: expected"},
        std::array<std::string, 3>{"\"killCoins\": [1.00, ", "\"killCoins\": [1.00, 1.00, 1.00, ",
                                   "/killCoins: expected"},
        std::array<std::string, 3>{"\"enemyHealth\": [1.00, ", "\"enemyHealth\": [0, ",
                                   "/enemyHealth/0: expected a number from 0.1 to 10"},
        std::array<std::string, 3>{"\"enemyHealth\": [1.00, ", "\"enemyHealth\": [\"hard\", ",
                                   "/enemyHealth/0: expected a number"},
        std::array<std::string, 3>{"\"killCoins\": [1.00, ", "\"killCoins\": [-1, ",
                                   "/killCoins/0: expected a number from 0 to 3"},
        std::array<std::string, 3>{"\"enemyDamage\": [1.00, ", "\"enemyDamage\": [6, ",
                                   "/enemyDamage/0: expected a number from 0.1 to 5"},
        std::array<std::string, 3>{"\"killCoins\"", "\"killCoin\"", ": unknown key \"killCoin\""}));

TEST(DifficultyDataErrors, AMissingFileIsNamed) {
  std::string pattern = (fs::temp_directory_path() / "legion-difficulty-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  for (const auto& f : fs::directory_iterator(fs::path(GameData::DefaultDirectory())))
    if (f.path().filename() != "difficulty.json")
      fs::copy_file(f.path(), dir / f.path().filename());
  std::string message;
  try {
    GameData::LoadFrom(dir.string());
  } catch (const DataError& e) {
    message = e.what();
  }
  fs::remove_all(dir);
  EXPECT_NE(message.find((dir / "difficulty.json").string()), std::string::npos) << message;
}

}  // namespace
