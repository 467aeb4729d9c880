// The table of unit kinds against the designer data: every kind the files name is built by a
// row, every row is named by the files, and the table takes a new row only whole.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/HumanoidClips.h"
#include "scene/CardFactory.h"
#include "scene/GameData.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitKinds.h"
#include "support/DataDirTest.h"

namespace {

TEST(UnitKindsShipped, EveryTypeInTheDataHasARowAndEveryRowATypeInTheData) {
  const GameData d = GameData::LoadFrom(GameData::DefaultDirectory());
  for (const GameData::UnitType& t : d.unitTypes)
    EXPECT_NE(UnitKinds::Of(t.type), nullptr) << "cards.json unit type " << t.type;
  for (const GameData::CardDesign& design : d.designs)
    EXPECT_NE(UnitKinds::Of(design.cardType), nullptr) << "design " << design.name;
  for (const UnitsData::CardUnit& u : d.units.cardUnits) {
    const UnitKind* kind = UnitKinds::Of(u.type);
    // The two asserts guard the reads through kind and cardUnits below them. A missing row or a
    // row without units ends the test here with a message instead of dereferencing nothing.
    ASSERT_NE(kind, nullptr) << "units.json card unit of type " << u.type;
    ASSERT_TRUE(kind->cardUnits) << "type " << u.type << " carries no units in the table";
    EXPECT_EQ(kind->cardUnits->unit, u.unit) << "type " << u.type;
  }
  for (const UnitKind& kind : UnitKinds::All()) {
    SCOPED_TRACE(kind.name);
    // Types count from 1 and the list is in type order, so type n sits at index n - 1. The bound
    // is asserted because the next line indexes with it.
    ASSERT_LE(kind.type, static_cast<int>(d.unitTypes.size()));
    EXPECT_EQ(d.unitTypes[kind.type - 1].type, kind.type);
    // Both sides have to agree: a row with standing units needs its units.json entry, and a row
    // without them must have none.
    EXPECT_EQ(d.units.ForType(kind.type) != nullptr, kind.cardUnits.has_value());
    int designs = 0;
    for (const GameData::CardDesign& design : d.designs) designs += design.cardType == kind.type;
    EXPECT_GT(designs, 0) << "no card design deals it";
  }
}

// The data directory with cards.json rewritten by `edit`.
class UnitKindsData : public DataDirTest {
 protected:
  // Each stream is a temporary that closes at the end of its statement. So the file is no longer
  // being read when it is rewritten, and the new text is on disk before a test loads it.
  template <class F>
  void EditCards(F edit) {
    nlohmann::json j;
    std::ifstream(dir / "cards.json") >> j;
    edit(j);
    std::ofstream(dir / "cards.json") << j.dump(2);
  }
};

TEST_F(UnitKindsData, AKindWithoutARowOrARowWithoutAKindStopsStartUp) {
  EditCards([](nlohmann::json& j) {
    // Copying the last entry keeps every other field valid, so only the type is at fault. Nine
    // entries are there already, so the new one lands at index 9, the place the message names.
    nlohmann::json extra = j["unitTypes"].back();
    extra["type"] = 10;
    extra["name"] = "Drummer";
    j["unitTypes"].push_back(extra);
  });
  std::string message = LoadError();
  EXPECT_NE(message.find((dir / "cards.json").string()), std::string::npos) << message;
  EXPECT_NE(message.find("/unitTypes/9/type: no unit kind is built for card type 10"),
            std::string::npos)
      << message;

  // Edits add up in the same file. The first erase takes away the Drummer, the second takes type
  // 9, and eight entries face a table of nine.
  EditCards([](nlohmann::json& j) {
    j["unitTypes"].erase(j["unitTypes"].size() - 1);
    j["unitTypes"].erase(j["unitTypes"].size() - 1);
  });
  message = LoadError();
  EXPECT_NE(message.find("/unitTypes: the game builds 9 unit kinds; card type 9 (Archer) has no "
                         "entry"),
            std::string::npos)
      << message;
}

void Drum(Scene&, Transform&, Color) {}
void Stick(Scene&, Transform&) {}
ClipPtr Strike() {
  return HumanoidClips::SwordSlash();
}

TEST(UnitKindsTable, TakesOnlyTheNextTypeWithItsBuildersAndGivesBackOnlyWhatWasAdded) {
  const int count = UnitKinds::Count();
  const UnitKind whole{.type = count + 1,
                       .name = "Drummer",
                       .face = {"star", ""},
                       .blowSound = "club_bonk",
                       .strike = Strike,
                       .cardWeapon = Drum,
                       .heldWeapon = Stick,
                       .cardUnits = std::nullopt};
  struct Case {
    const char* what;
    UnitKind kind;
  };
  // Every case starts as a copy of the whole row and has one thing spoiled below, so a refusal can
  // only come from that. With nine rows, type 9 is taken and type 11 would leave a gap at 10.
  Case cases[] = {{"a type already taken", whole},
                  {"a gap in the numbers", whole},
                  {"no strike", whole},
                  {"no weapon on its card", whole},
                  {"no weapon in its hand", whole},
                  {"card units nobody builds", whole}};
  cases[0].kind.type = count;
  cases[1].kind.type = count + 2;
  cases[2].kind.strike = nullptr;
  cases[3].kind.cardWeapon = nullptr;
  cases[4].kind.heldWeapon = nullptr;
  cases[5].kind.cardUnits = UnitKind::CardUnits{"drummer", 1, 1, true, nullptr};
  for (const Case& c : cases) {
    EXPECT_FALSE(UnitKinds::Register(c.kind)) << c.what;
    EXPECT_EQ(UnitKinds::Count(), count) << c.what;
  }

  const int revision = UnitKinds::Revision();
  // The table outlives this test, so the row added here has to be taken out again below.
  ASSERT_TRUE(UnitKinds::Register(whole));
  EXPECT_NE(UnitKinds::Revision(), revision);
  ASSERT_NE(UnitKinds::Of(count + 1), nullptr);
  EXPECT_EQ(UnitKinds::Of(count + 1)->name, "Drummer");
  // The soldiers' animation sets follow the table.
  EXPECT_NE(SoldierTemplates::AnimationSet(count + 1), nullptr);
  // With nine built-in rows the table now ends at 10, so 9 is refused for its position. Once 10 is
  // gone, 9 is the last row and is still refused, this time because it is built in.
  EXPECT_FALSE(UnitKinds::Unregister(count));  // not the last row
  EXPECT_TRUE(UnitKinds::Unregister(count + 1));
  EXPECT_EQ(UnitKinds::Of(count + 1), nullptr);
  EXPECT_EQ(SoldierTemplates::AnimationSet(count + 1), nullptr);
  EXPECT_FALSE(UnitKinds::Unregister(count)) << "a built-in kind left the table";
  EXPECT_EQ(UnitKinds::Count(), count);
}

}  // namespace
