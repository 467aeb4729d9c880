/*
 * Checks the game data from two sides. The GameDataShipped tests load the default directory and
 * hold its values to fixed rules on counts, theme brightness, board numbering and prices. The
 * GameDataErrors table and the DataDirTest cases instead damage one file in the fixture's
 * directory, try to load it, and look in the message for the file, the place and the problem. The
 * edits search for literal text, so rebalancing or reformatting a data file can mean changing the
 * table's search strings as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"
#include "support/DataDirTest.h"

namespace fs = std::filesystem;

TEST(GameDataShipped, HoldsWhatTheGameNeeds) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  // Asserted, not just expected, because entries 0 and 8 are read right after and a shorter list
  // would be read past its end.
  ASSERT_EQ(d.unitTypes.size(), 9u);
  EXPECT_EQ(d.unitTypes[0].name, "Rifleman");
  EXPECT_EQ(d.unitTypes[8].name, "Archer");
  EXPECT_LE(d.designs.size(), 28u);
  // Every unit type is dealt by some design, and every footprint size from 1 to 4 exists.
  std::set<int> types, sizes;
  // The comma makes both inserts the body of the one loop. Sets drop repeats, so what remains is
  // the distinct unit types and sizes, however many designs share them.
  for (const auto& c : d.designs) types.insert(c.cardType), sizes.insert(c.neededCells);
  EXPECT_EQ(types.size(), 9u);
  EXPECT_EQ(sizes, (std::set<int>{1, 2, 3, 4}));
  // Plain through diamond: a card can rise to level 6.
  EXPECT_EQ(d.levelMaterials.size(), 6u);
  EXPECT_GE(d.levels.size(), 10u);
  std::set<int> themes;
  for (const auto& l : d.levels) {
    themes.insert(l.theme);
    // A level may ask for more enemies than its formation has slots, but not for fewer. The loader
    // holds the same rule: in the table below, 4 enemies against a line of 10 are refused.
    EXPECT_GE(l.enemiesNeeded, static_cast<int>(l.formationSlots.size()));
  }
  // Themes are numbered from 0 to 5, so six distinct values mean that each is used by at least one
  // level.
  EXPECT_EQ(themes.size(), 6u);
  EXPECT_LE(d.levels[0].waveCount, 3);
  EXPECT_EQ(d.board.soldierPlaces.size(), 25u);
}

// The sun and the sky's light add about a sixth to a lit colour: a ground brighter than this
// comes out flat white on screen, and the accent patches and stripes on it vanish. Its accent
// must also differ from it enough to be seen.
TEST(GameDataShipped, EveryThemeGroundStaysBelowWhiteAndItsAccentShows) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(d.themes.empty());
  // The weights add up to 1, so a grey keeps its own value: 0.8 in all three channels has
  // luminance 0.8.
  auto luminance = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  for (const GameData::Theme& t : d.themes) {
    // A sixth on top of 0.85 comes to about 0.99, just under the 1 that shows as full white.
    EXPECT_LE(luminance(t.ground), 0.85f) << t.name;
    // The difference is signed, so the accent has to be the darker of the two. A ground of 0.60
    // with an accent of 0.55 passes with 0.05, while a lighter accent of 0.65 gives -0.05 and
    // fails.
    EXPECT_GE(luminance(t.ground) - luminance(t.groundAccent), 0.04f) << t.name;
  }
}

TEST(GameDataShipped, BoardNumbersCellsRowByRowForTheTutorial) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  // With five cells to a row, cell n lies in row (n - 1) / 5, counted from 0: 12, 13 and 14 fall
  // in row 2, and 17 in row 3, directly below 12. x grows to the right and z grows away from the
  // player.
  const auto& b = d.board;
  const float pitch = GameData::kGridSize;
  // 13 and 14 side by side, 12 directly above 17 (further from the player).
  EXPECT_NEAR(b.CellCenter(14).x - b.CellCenter(13).x, pitch, 1e-4);
  EXPECT_NEAR(b.CellCenter(14).z, b.CellCenter(13).z, 1e-4);
  EXPECT_NEAR(b.CellCenter(12).z - b.CellCenter(17).z, pitch, 1e-4);
  EXPECT_NEAR(b.CellCenter(12).x, b.CellCenter(17).x, 1e-4);
  // Cell 1 is the far left corner.
  EXPECT_LT(b.CellCenter(1).x, b.CellCenter(5).x);
  EXPECT_GT(b.CellCenter(1).z, b.CellCenter(21).z);
  // The tutorial's first two cards fit those pairs.
  const auto& first = d.FootprintOf(d.designs[d.cardLists[0][0]]);
  // A card list holds indexes into designs, and the design in turn leads to its footprint.
  const auto& second = d.FootprintOf(d.designs[d.cardLists[0][1]]);
  // Columns and rows are packed into one number so that a single comparison checks both: 21 is two
  // columns by one row, for cells 13 and 14, and 12 is one column by two rows, for cells 12 and
  // 17.
  EXPECT_EQ(first.columns * 10 + first.rows, 21);
  EXPECT_EQ(second.columns * 10 + second.rows, 12);
}

TEST(GameDataShipped, PriceIsBasePriceTimesCells) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  // cardType counts from 1 while unitTypes is indexed from 0, hence the - 1: type 9 reads entry 8.
  for (const auto& c : d.designs)
    EXPECT_EQ(d.PriceOf(c), d.unitTypes[c.cardType - 1].basePrice * c.neededCells) << c.name;
}

// One row of the table: a single replacement in one data file and the complaint it must cause. The
// from text has to match the file to the letter, spaces included, or the intended mistake is never
// made.
struct BadEdit {
  const char* file;
  const char* from;
  const char* to;
  const char* expected;  // a piece of the message: the place and the problem
};

// Reads as the problem it provokes in test listings.
void PrintTo(const BadEdit& e, std::ostream* os) {
  *os << e.file << " " << e.expected;
}

// Joins the data directory fixture, which supplies dir, Edit and LoadError, with a BadEdit
// parameter, so each row runs as a test of its own on a new fixture.
class GameDataErrors : public DataDirTest, public ::testing::WithParamInterface<BadEdit> {};

TEST_P(GameDataErrors, NameFilePlaceAndProblem) {
  const BadEdit& e = GetParam();
  Edit(e.file, e.from, e.to);
  const std::string message = LoadError();
  // The path is checked apart from the problem, so the right complaint about the wrong file still
  // fails.
  EXPECT_NE(message.find((dir / e.file).string()), std::string::npos) << message;
  EXPECT_NE(message.find(e.expected), std::string::npos) << message;
}

// Places count list entries from 0, so /enemies/2 is the third enemy. Some limits differ by level:
// level 1 allows at most 3 waves, level 2 up to 9. In the overlap row the added enemy becomes slot
// 10 at x 1.95; a line of ten centred on 0 with spacing 3.5 has slot 5 at 1.75, only 0.2 away.
INSTANTIATE_TEST_SUITE_P(
    Table, GameDataErrors,
    ::testing::Values(
        BadEdit{"levels/01.json", "\"waves\": 3", "\"waves\": 0",
                "/waves: expected an integer from 1 to 3"},
        BadEdit{"levels/02.json", "\"waves\": 3", "\"waves\": 10",
                "/waves: expected an integer from 1 to 9"},
        BadEdit{"levels/01.json", "\"coins\": 150", "\"coins\": \"lots\"",
                "/coins: expected an integer"},
        BadEdit{"levels/01.json", "\"enemiesNeeded\": 10", "\"enemiesNeeded\": 4",
                "/enemiesNeeded: expected an integer from 10"},
        BadEdit{"levels/01.json", "\"camera\": \"board\"", "\"camera\": \"nowhere\"",
                "/camera: no camera pose named"},
        BadEdit{"levels/01.json", "\"theme\": 0", "\"theme\": 6",
                "/theme: expected an integer from 0 to 5"},
        BadEdit{"levels/01.json", "\"shape\": \"line\"", "\"shape\": \"blob\"",
                "/formation/0/shape: unknown shape"},
        BadEdit{"levels/01.json", "\"coins\": 150", "\"coisn\": 150", "/: unknown key \"coisn\""},
        BadEdit{"levels.json",
                "\"enemies\":", "\"levels\": [], \"enemies\":", "/: unknown key \"levels\""},
        BadEdit{"levels/01.json", "\"coins\": 150", "\"coins\": 150, \"coins\": 160",
                "/: duplicate key \"coins\""},
        BadEdit{"levels/01.json", "{\"shape\": \"line\", \"count\": 10, \"spacing\": 3.5}",
                "{\"shape\": \"line\", \"count\": 10, \"spacing\": 3.5}, "
                "{\"shape\": \"line\", \"count\": 1, \"spacing\": 3.5, \"at\": [1.95, 0]}",
                "/formation: formation slots 5 and 10 stand on each other"},
        BadEdit{"levels.json", "\"skyTop\": \"#3F8FE0\"", "\"skyTop\": \"blue\"",
                "/themes/0/skyTop: expected a colour"},
        BadEdit{"levels.json", "\"kind\": \"brute\"", "\"kind\": \"dragon\"",
                "/enemies/2/kind: unknown enemy kind \"dragon\""},
        BadEdit{"levels.json", "\"kind\": \"brute\"", "\"kind\": \"swordsman\"",
                "/enemies/2/kind: enemy kind \"swordsman\" is listed twice"},
        BadEdit{"levels.json", "\"health\": 2000", "\"health\": 0",
                "/enemies/2/health: expected a number from 1"},
        BadEdit{"cards.json", "\"type\": 2, \"name\": \"Rocketman\"",
                "\"type\": 3, \"name\": \"Rocketman\"", "/unitTypes/1/type"},
        BadEdit{"cards.json", "[[0, 0], [1, 0], [0, 1], [1, 1]]", "[[0, 0], [1, 0], [0, 1]]",
                "/footprints/5/cells: the cells must fill a rectangle"},
        BadEdit{"cards.json", "\"name\": \"Shield pair\",        \"type\": 8, \"shapeType\": 2",
                "\"name\": \"Shield pair\", \"type\": 8, \"shapeType\": 9",
                "/designs/0/shapeType: no footprint"},
        BadEdit{"cards.json", "[0, 1, 2, 3, 4, 5,", "[1, 0, 2, 3, 4, 5,",
                "/cardLists/0/0: the first card of the first list"},
        BadEdit{"cards.json", "\"cardsCountInLevel\": [2, 3,", "\"cardsCountInLevel\": [2, 2,",
                "/cardsCountInLevel/1: expected an integer from 3"},
        BadEdit{"board.json", "\"columns\": 5", "\"columns\": 3",
                "/columns: the tutorial needs cells 13 and 14"},
        BadEdit{"board.json", "\"center\": [0, 0, 0]", "\"center\": [1, 0, 0]",
                "/center: cell centres must be whole multiples"},
        BadEdit{"board.json", "\"cell\": 3", "\"cell\": 13",
                "/buyableCell/cell: the tutorial's cells"},
        BadEdit{"board.json", "\"rows\": 5,", "\"rows\": 5", "line 4, column"},
        BadEdit{"progression.json", "[60, 70, 80, 50, 75, 75, 40, 40, 50]",
                "[60, 70, 80, 50, 75, 75, 40, 40]", "/upgrades/firstPrices: expected"},
        BadEdit{"progression.json", "\"effect\": \"health\"", "\"effect\": \"armour\"",
                "/skills/bonuses/1/effect: unknown effect \"armour\""},
        BadEdit{"progression.json", "[10, 15, 20,", "[10, 5, 20,",
                "/skills/prices/1: a skill must not cost less"},
        BadEdit{"progression.json", "\"cardType\": 3", "\"cardType\": 12",
                "/powerupCards/0/cardType: expected an integer from 1 to 9"},
        BadEdit{"horde.json", "\"launches\": 3", "\"launches\": 0",
                "/launches: expected an integer from 1 to 20"},
        BadEdit{"horde.json", "\"mostEnemies\": 1600", "\"mostEnemies\": 10",
                "/mostEnemies: fewer than firstEnemies (100)"},
        BadEdit{"horde.json", "\"spacing\": 2.6", "\"spacing\": 0.2",
                "/spacing: expected a number from 1"},
        BadEdit{"horde.json", "\"squad\": 6", "\"squad\": 0",
                "/squad: expected an integer from 1 to 12"},
        BadEdit{"horde.json", "\"coins\": 400", "\"coinz\": 400", "/: unknown key \"coinz\""}));

TEST_F(DataDirTest, MissingFileIsNamed) {
  // With no file to parse there is no place to report, so the message holds just the path and the
  // reason.
  fs::remove(dir / "board.json");
  const std::string message = LoadError();
  EXPECT_NE(message.find((dir / "board.json").string() + ": cannot open"), std::string::npos)
      << message;
}

TEST_F(DataDirTest, UseKeepsTheCurrentDataWhenTheNewOneIsBad) {
  // The current data is shared by the whole process, so its size is noted before Use is handed the
  // bad directory.
  const size_t before = GameData::Current().levels.size();
  Edit("levels/01.json", "\"waves\": 3", "\"waves\": -1");
  std::string error;
  // Use signals failure twice: it returns false and it fills error, whose text must point at the
  // edited waves entry.
  EXPECT_FALSE(GameData::Use(dir.string(), &error));
  EXPECT_NE(error.find("levels/01.json: /waves"), std::string::npos) << error;
  EXPECT_EQ(GameData::Current().levels.size(), before);
}
