// powerups.json: what ships, and how a designer's mistake in it is reported.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"
#include "support/DataDirTest.h"

namespace {

TEST(PowerupDataShipped, PricesAndCardTypesAreTheGamesAndEveryDesignHasUsableMinePlaces) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  const PowerupData& p = d.powerups;
  EXPECT_EQ(p.gun.price, 30);
  EXPECT_EQ(p.stone.price, 40);
  EXPECT_EQ(p.mines.price, 20);
  // The gun deals the rocket launcher's damage, the stone the flame unit's, mines the sword's.
  EXPECT_EQ(p.gun.cardType, 3);
  EXPECT_EQ(p.stone.cardType, 6);
  EXPECT_EQ(p.mines.cardType, 8);
  for (size_t i = 0; i < d.levels.size(); ++i) {
    const auto& places = d.levels[i].minePlaces;
    // The tutorial level lays no mines; every design from the one that unlocks them has some.
    if (static_cast<int>(i + 1) >= p.mines.unlockLevel) {
      EXPECT_GE(places.size(), 2u) << "design " << i + 1;
    }
    for (size_t a = 0; a < places.size(); ++a) {
      // On the battlefield in front of the formation, where the enemies come through.
      EXPECT_EQ(places[a].y, 0) << "design " << i + 1;
      EXPECT_GT(places[a].z, 45) << "design " << i + 1;
      EXPECT_LT(places[a].z, 75) << "design " << i + 1;
      // Apart, so one tap means one marker.
      for (size_t b = a + 1; b < places.size(); ++b)
        EXPECT_GT((places[a] - places[b]).magnitude(), 4) << "design " << i + 1;
    }
  }
}

// A copy of the data directory with one edit in powerups.json.
class PowerupDataErrors : public DataDirTest,
                          public ::testing::WithParamInterface<std::array<std::string, 3>> {};

TEST_P(PowerupDataErrors, NameTheFileThePlaceAndTheProblem) {
  const auto& [from, to, expected] = GetParam();
  Edit("powerups.json", from, to);
  const std::string message = LoadError();
  EXPECT_NE(message.find((dir / "powerups.json").string()), std::string::npos) << message;
  EXPECT_NE(message.find(expected), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PowerupDataErrors,
    ::testing::Values(
        std::array<std::string, 3>{"\"cardType\": 3", "\"cardType\": 12",
                                   "/gun/cardType: expected an integer from 1 to 9"},
        std::array<std::string, 3>{"\"shootTime\": 0.18", "\"shootTime\": 0", "/gun/shootTime"},
        std::array<std::string, 3>{"\"price\": 40", "\"prize\": 40",
                                   "/stone: unknown key \"prize\""},
        std::array<std::string, 3>{"\"curveOffset\": [0, 3, 0]", "\"curveOffset\": [0, 3]",
                                   "/stone/curveOffset"},
        std::array<std::string, 3>{"\"blastRadius\": 5.5", "\"blastRadius\": 5.5, \"places\": []",
                                   "/mines: unknown key \"places\""},
        std::array<std::string, 3>{"\"rockets\": 30", "\"rockets\": 0", "/barrage/rockets"}));

}  // namespace
