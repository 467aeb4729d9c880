// The designer values of the units that shoot: the shipped file keeps its promises, and a bad
// or missing value stops start-up naming the file, the place and the problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"
#include "scene/UnitKinds.h"

namespace fs = std::filesystem;

namespace {

TEST(UnitsDataShipped, EveryCellReachesTheNearFieldAndNoCellTheWaitingFormation) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  const UnitsData& u = d.units;
  // The shortest throw of the catapult lands about 50 ahead of the board's middle: every card
  // unit, wherever its card stands, can shoot that far.
  const Vector3 nearField = d.board.center + Vector3(0, 0, 50);
  for (const UnitKind& kind : UnitKinds::All()) {
    if (!kind.cardUnits) continue;
    const int type = kind.type;
    const UnitsData::CardUnit* unit = u.ForType(type);
    ASSERT_NE(unit, nullptr) << type;
    for (int n = 0; n < d.board.columns * d.board.rows; ++n) {
      const Vector3 cell = d.board.CellCenter(n);
      EXPECT_LT(Vector3::Distance({cell.x, 0, cell.z}, {nearField.x, 0, nearField.z}), unit->reach)
          << "type " << type << ", cell " << n + 1;
      for (size_t l = 0; l < d.levels.size(); ++l)
        for (const Vector3& slot : d.levels[l].formationSlots)
          EXPECT_GT(Vector3::Distance({cell.x, 0, cell.z}, {slot.x, 0, slot.z}), unit->reach)
              << "type " << type << ", cell " << n + 1 << ", design " << l + 1;
    }
  }
  // Emplacements stand on designs from the middle of the curve on, none on the first ones.
  for (size_t l = 0; l < 5; ++l) EXPECT_TRUE(d.levels[l].emplacements.empty()) << l + 1;
  int designsWithEmplacements = 0;
  for (const auto& l : d.levels) designsWithEmplacements += !l.emplacements.empty();
  EXPECT_GE(designsWithEmplacements, 5);
  // Rounds never step past a body between two looks, even at double speed.
  for (const UnitsData::Round* r : {&u.rifle, &u.rocket, &u.shell, &u.arrow})
    EXPECT_GE(r->lookAhead, r->speed * UnitsData::kFastStep);
}

class UnitsDataErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-units-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(fs::path(LEGION_SOURCE_DIR) / "data", dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string LoadError() {
    try {
      GameData::LoadFrom(dir.string());
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  void Edit(const std::string& from, const std::string& to) {
    std::ifstream in(dir / "units.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir / "units.json") << text;
  }
  fs::path dir;
};

TEST_F(UnitsDataErrors, BadValuesNameTheFileThePlaceAndTheProblem) {
  struct Case {
    const char* from;
    const char* to;
    const char* expected;
  };
  const Case cases[] = {
      {"\"speed\": 90,", "\"speed\": 200,",
       "/rounds/rifle/lookAhead: a round of speed 200 flies 8 a step"},
      {"\"sound\": \"rifle_crack\"", "\"sound\": \"rifle_crak\"",
       "/rounds/rifle/sound: no sound is called"},
      {"\"reach\": 60, \"rounds\": 6}", "\"reach\": 66, \"rounds\": 6}",
       "/cardUnits/0/reach: a reach of 66 touches"},
      {"\"unit\": \"rocketman\", \"count\": 3", "\"unit\": \"rocketman\", \"count\": 4",
       "/cardUnits/1/count: expected an integer from 2 to 3"},
      {"\"type\": 5, \"unit\": \"antitank\"", "\"type\": 4, \"unit\": \"antitank\"",
       "/cardUnits/3/type: card type 4 carries no standing units"},
      {"\"type\": 6, \"unit\": \"flame\"", "\"type\": 6, \"unit\": \"flames\"",
       "/cardUnits/4/unit: card type 6 carries \"flame\" units"},
      {"\"blast\": {", "\"blasts\": {", "unknown key \"blasts\""},
      {"\"climbTime\": 0.7", "\"climbTime\": \"soon\"", "/homingRocket/climbTime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TearDown();
    SetUp();
    Edit(c.from, c.to);
    const std::string message = LoadError();
    EXPECT_NE(message.find((dir / "units.json").string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

TEST_F(UnitsDataErrors, AMissingFileOrEntryStopsStartUp) {
  fs::remove(dir / "units.json");
  EXPECT_NE(LoadError().find("units.json: cannot open the file"), std::string::npos);
  fs::copy_file(fs::path(LEGION_SOURCE_DIR) / "data" / "units.json", dir / "units.json");
  EXPECT_EQ(LoadError(), "");
  // The launcher's entry gone: its card type has nothing to stand on its cards.
  Edit("{\"type\": 3,", "{\"type\": 9,");
  EXPECT_NE(LoadError().find("/cardUnits/2/type: card type 9 carries no standing units"),
            std::string::npos)
      << LoadError();
}

}  // namespace
