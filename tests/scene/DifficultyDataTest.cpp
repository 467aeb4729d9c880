// difficulty.json: the shipped strength curve, and how a designer's mistake in it is reported.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"
#include "support/DataDirTest.h"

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
class DifficultyDataErrors : public DataDirTest,
                             public ::testing::WithParamInterface<std::array<std::string, 3>> {};

TEST_P(DifficultyDataErrors, NameTheFileThePlaceAndTheProblem) {
  const auto& [from, to, expected] = GetParam();
  Edit("difficulty.json", from, to);
  const std::string message = LoadError();
  EXPECT_NE(message.find((dir / "difficulty.json").string()), std::string::npos) << message;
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

class DifficultyDataMissing : public DataDirTest {};

TEST_F(DifficultyDataMissing, AMissingFileIsNamed) {
  std::filesystem::remove(dir / "difficulty.json");
  const std::string message = LoadError();
  EXPECT_NE(message.find((dir / "difficulty.json").string()), std::string::npos) << message;
}

}  // namespace
