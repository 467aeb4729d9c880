// The level designs, one file each in data/levels/: the shipped strength curve, how a designer's
// mistake in a design is reported, and how the set of files makes the campaign.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"
#include "support/DataDirTest.h"

namespace fs = std::filesystem;

namespace {

TEST(LevelDesignShipped, EveryDesignHasAStrengthThatRisesWithoutAWall) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  const auto& l = d.levels;
  // The tutorial is played at the enemies' designer health and pay.
  EXPECT_FLOAT_EQ(l[0].enemyHealth, 1);
  EXPECT_FLOAT_EQ(l[0].killCoins, 1);
  EXPECT_FLOAT_EQ(l[0].enemyDamage, 1);
  for (size_t i = 1; i < l.size(); ++i) {
    // Never easier than the design before, and never a jump a new player meets as a wall.
    EXPECT_GE(l[i].enemyHealth, l[i - 1].enemyHealth) << "design " << i + 1;
    EXPECT_LE(l[i].enemyHealth, l[i - 1].enemyHealth * 1.2f) << "design " << i + 1;
    EXPECT_GE(l[i].enemyDamage, l[i - 1].enemyDamage) << "design " << i + 1;
    EXPECT_LE(l[i].enemyDamage, l[i - 1].enemyDamage * 1.2f) << "design " << i + 1;
    // A kill never pays more than in the design before: the player does not grow ever richer.
    EXPECT_LE(l[i].killCoins, l[i - 1].killCoins) << "design " << i + 1;
    // Every kill still pays something, or the coins a wave wins stop answering the fight.
    EXPECT_GE(l[i].killCoins, 0.25f) << "design " << i + 1;
  }
}

struct DesignEdit {
  int design;            // counted from 1
  const char* pointer;   // the place changed in the design's file
  nlohmann::json value;  // null: the key is removed
  const char* expected;  // a piece of the message: the place and the problem
};

void PrintTo(const DesignEdit& e, std::ostream* os) {
  *os << "design " << e.design << " " << e.expected;
}

class LevelDesignErrors : public DataDirTest, public ::testing::WithParamInterface<DesignEdit> {
 protected:
  fs::path DesignFile(int design) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.json", design);
    return dir / "levels" / name;
  }
};

TEST_P(LevelDesignErrors, NameTheDesignsFileThePlaceAndTheProblem) {
  const DesignEdit& e = GetParam();
  const fs::path file = DesignFile(e.design);
  nlohmann::json j;
  std::ifstream(file) >> j;
  const nlohmann::json::json_pointer at(e.pointer);
  if (e.value.is_null())
    j[at.parent_pointer()].erase(at.back());
  else
    j[at] = e.value;
  std::ofstream(file) << j.dump(2);
  const std::string message = LoadError();
  EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
  EXPECT_NE(message.find(e.expected), std::string::npos) << message;
}

using nlohmann::json;
INSTANTIATE_TEST_SUITE_P(
    Table, LevelDesignErrors,
    ::testing::Values(
        DesignEdit{10, "/enemyHealth", json(0), "/enemyHealth: expected a number from 0.1 to 10"},
        DesignEdit{10, "/enemyHealth", json("hard"), "/enemyHealth: expected a number"},
        DesignEdit{10, "/killCoins", json(-1), "/killCoins: expected a number from 0 to 3"},
        DesignEdit{10, "/enemyDamage", json(6), "/enemyDamage: expected a number from 0.1 to 5"},
        DesignEdit{10, "/killCoins", json(nullptr), "/: missing key \"killCoins\""},
        DesignEdit{10, "/killCoin", json(1), "/: unknown key \"killCoin\""},
        DesignEdit{10, "/vehicles", json::array({{-36, 62}, {-33, 62}}),
                   "/vehicles/1: two cars stand on each other"},
        DesignEdit{10, "/vehicles", json::array({{0, 58}}),
                   "/vehicles/0: the car stands within reach of the card units"},
        DesignEdit{10, "/vehicles", json::array({{0, 70}}),
                   "/vehicles/0: the car stands on a formation slot"},
        DesignEdit{10, "/vehicles", json::array({{-20, 50}, {-8, 50}, {4, 50}, {16, 50}, {28, 50}}),
                   "/vehicles: expected from 0 to 4"},
        DesignEdit{10, "/emplacements/0/at", json::array({-30, 45}),
                   "/vehicles/0: the car stands within reach of an emplacement"},
        DesignEdit{10, "/base", json::array({0, 70}), "/base: the base stands on a formation slot"},
        DesignEdit{8, "/emplacements/0/kind", json("cannon"),
                   "/emplacements/0/kind: unknown emplacement \"cannon\""},
        DesignEdit{8, "/emplacements/0/reach", json(30),
                   "/emplacements/0/reach: the emplacement reaches the formation"},
        DesignEdit{8, "/mines/1", json::array({0, 63, 1}), "/mines/1: expected a pair"},
        DesignEdit{8, "/mines",
                   json::array({{-20, 50},
                                {-15, 50},
                                {-10, 50},
                                {-5, 50},
                                {0, 50},
                                {5, 50},
                                {10, 50},
                                {15, 50},
                                {20, 50}}),
                   "/mines: expected from 0 to 8"}));

// Everything a design may leave out is empty when left out; what it must say is required.
TEST_F(DataDirTest, ADesignWithoutCarsEmplacementsOrMinesLoadsWithNone) {
  const fs::path file = dir / "levels" / "17.json";
  nlohmann::json j;
  std::ifstream(file) >> j;
  for (const char* key : {"vehicles", "base", "emplacements", "mines"}) j.erase(key);
  std::ofstream(file) << j.dump(2);
  const GameData d = GameData::LoadFrom(dir.string());
  const GameData::LevelDesign& l = d.levels[16];
  EXPECT_TRUE(l.vehicles.empty());
  EXPECT_FALSE(l.hasBase);
  EXPECT_TRUE(l.emplacements.empty());
  EXPECT_TRUE(l.minePlaces.empty());
  EXPECT_EQ(l.waveCount, j["waves"].get<int>());
}

// The campaign is the files: as many designs as there are, numbered from 01 without a gap.
class LevelDesignFiles : public DataDirTest {
 protected:
  fs::path Levels() { return dir / "levels"; }
};

TEST_F(LevelDesignFiles, TheNumberOfDesignsIsTheNumberOfFiles) {
  const size_t shipped = GameData::LoadFrom(dir.string()).levels.size();
  char last[16];
  std::snprintf(last, sizeof last, "%02zu.json", shipped);
  fs::remove(Levels() / last);
  EXPECT_EQ(GameData::LoadFrom(dir.string()).levels.size(), shipped - 1);
}

TEST_F(LevelDesignFiles, AGapIsRefusedNamingTheMissingFile) {
  fs::remove(Levels() / "07.json");
  EXPECT_EQ(LoadError(), (Levels() / "07.json").string() +
                             ": missing: the designs must be numbered from 01 without a gap, "
                             "and 08.json is there");
}

TEST_F(LevelDesignFiles, AFileNotNamedForItsNumberIsRefused) {
  for (const char* name : {"7.json", "31.json~", "notes.txt", "00.json"}) {
    SCOPED_TRACE(name);
    std::ofstream(Levels() / name) << "{}";
    EXPECT_EQ(LoadError(), (Levels() / name).string() +
                               ": not a level design file (they are named 01.json, 02.json ... "
                               "by number)");
    fs::remove(Levels() / name);
  }
}

TEST_F(LevelDesignFiles, FewerThanTenDesignsAreRefused) {
  // Past the last design the levels cycle through the last ten.
  for (int n = 10; fs::exists(Levels() / (std::to_string(n) + ".json")); ++n)
    fs::remove(Levels() / (std::to_string(n) + ".json"));
  EXPECT_EQ(LoadError(), Levels().string() +
                             ": 9 level designs; from 10 to 200 are needed (past the last, the "
                             "levels cycle through the last ten)");
}

TEST_F(LevelDesignFiles, AMissingFolderIsNamed) {
  fs::remove_all(Levels());
  EXPECT_EQ(LoadError(), Levels().string() + ": the folder of the level designs is missing");
}

}  // namespace
