// Every stored value is read within the range the game can play; what is outside is played as
// the nearer end and told once.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "match/StoredValues.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"

namespace {

// Each test reads through PlayerPrefs from an in-memory store that the fixture owns. PlayerPrefs
// holds only a plain pointer to it, so TearDown clears that pointer before the store is destroyed.
class StoredValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
  }
  void TearDown() override { PlayerPrefs::SetStore(nullptr); }
  std::unique_ptr<ProgressStore> store;
};

// One stored number and what a read of it must give. The key has to be the one the read function
// looks up, or the row tests nothing.
struct Case {
  const char* key;
  int stored;
  std::function<int()> read;
  int played;
};

TEST_F(StoredValuesTest, AValueOutOfItsRangeIsPlayedAsTheNearerEndAndToldOnce) {
  // Skill levels run one past the last skill index: with 36 passed in, 37 is kept as it is and
  // INT_MAX comes back as 37.
  const int lastSkill = 36;
  const Case cases[] = {
      {"currentLevel", INT_MIN, [] { return StoredValues::Level(); }, 1},
      {"currentLevel", 0, [] { return StoredValues::Level(); }, 1},
      {"currentLevel", 7, [] { return StoredValues::Level(); }, 7},
      {"currentLevel", INT_MAX, [] { return StoredValues::Level(); }, StoredValues::kHighestLevel},
      {"upgradeLevels3", -100, [] { return StoredValues::UpgradeLevel(3); }, 0},
      {"upgradeLevels3", 100000000, [] { return StoredValues::UpgradeLevel(3); },
       StoredValues::kHighestUpgradeLevel},
      {"moneyCount", -1, [] { return StoredValues::Money(); }, 0},
      {"moneyCount", INT_MAX, [] { return StoredValues::Money(); }, INT_MAX},
      {"gemCount", INT_MIN, [] { return StoredValues::Gems(); }, 0},
      {"skillLevel", INT_MIN, [&] { return StoredValues::SkillLevel(lastSkill); }, 1},
      {"skillLevel", 37, [&] { return StoredValues::SkillLevel(lastSkill); }, 37},
      {"skillLevel", INT_MAX, [&] { return StoredValues::SkillLevel(lastSkill); }, 37},
      {"lostCount", -1, [] { return StoredValues::LostCount(); }, 0},
      {"newCard", INT_MAX, [] { return StoredValues::Flag("newCard"); }, 1},
      {"MusicState", -1, [] { return StoredValues::Flag("MusicState", 1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    // Called again by hand so that each row starts on a fresh store and no earlier row's value is
    // left in it.
    SetUp();
    store->SetInt(c.key, c.stored);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.read(), c.played);
    // The second read must give the same number without adding a second line to the captured
    // output.
    EXPECT_EQ(c.read(), c.played);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (c.played == c.stored) {
      EXPECT_EQ(told, "");
    } else {
      // One line for both reads, naming the key, its value and what is played.
      EXPECT_EQ(told.find('\n'), told.size() - 1) << told;
      EXPECT_NE(told.find(std::string("'") + c.key + "' holds " + std::to_string(c.stored)),
                std::string::npos)
          << told;
      EXPECT_NE(told.find("played as " + std::to_string(c.played) + "\n"), std::string::npos)
          << told;
    }
  }
}

TEST_F(StoredValuesTest, AMissingKeyReadsItsOwnDefaultWithoutAWord) {
  ::testing::internal::CaptureStderr();
  // A default is handed back as given, not pulled into range: a stored 0 is played as level 1, but
  // a missing level with default 0 reads 0.
  EXPECT_EQ(StoredValues::Level(0), 0);
  EXPECT_EQ(StoredValues::UpgradeLevel(0), 0);
  EXPECT_EQ(StoredValues::Gems(5), 5);
  EXPECT_EQ(StoredValues::SkillLevel(36), 1);
  EXPECT_EQ(StoredValues::Flag("SFXState", 1), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
