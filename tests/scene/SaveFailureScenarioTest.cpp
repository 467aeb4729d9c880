// The game scene on a store whose disk fails: the player sees that progress was not saved,
// the game goes on with the unsaved values, and the next flush point saves them.
#include <climits>
#include <filesystem>
#include <optional>

#include "GameSceneHarness.h"
#include "match/SaveWarning.h"
#include "meta/MenuController.h"
#include "support/FaultyVfs.h"

namespace fs = std::filesystem;

namespace {

class SaveFailureScenarioTest : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    std::string pattern = (fs::temp_directory_path() / "legion-save-fail-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = (dir / "progress.db").string();
    vfs.emplace();
    std::string error;
    store = ProgressStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    PlayerPrefs::SetStore(store.get());
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    store.reset();
    vfs.reset();
    fs::remove_all(dir);
  }

  // What the next run would read.
  int Durable(const std::string& key) {
    std::string error;
    auto fresh = ProgressStore::Open(path, &error);
    EXPECT_TRUE(fresh) << error;
    return fresh ? fresh->GetInt(key, -1) : -1;
  }
  bool WarningShown() {
    SaveWarning* warning = scene().FindObjectOfType<SaveWarning>(true);
    EXPECT_TRUE(warning && warning->panel);
    return warning && warning->panel && warning->panel->activeInHierarchy();
  }
  MenuController& menu() { return *scene().FindObjectOfType<MenuController>(true); }

  fs::path dir;
  std::string path;
  std::optional<FaultyVfs> vfs;
};

TEST_F(SaveFailureScenarioTest, AFailedFlushIsShownTheValuesKeptAndTheNextFlushSavesThem) {
  StartAt(3);
  Frames(2);
  EXPECT_FALSE(WarningShown());
  const int money = menu().moneyCount;

  vfs->failWrites = true;
  menu().ChangeMoney(500);
  Frame();
  EXPECT_TRUE(WarningShown());
  EXPECT_EQ(menu().moneyCount, money + 500);
  EXPECT_EQ(PlayerPrefs::GetInt("moneyCount"), money + 500);
  EXPECT_EQ(Durable("moneyCount"), money);
  Frames(30);
  EXPECT_TRUE(WarningShown()) << "the notice stays until a flush succeeds";

  vfs->failWrites = false;
  menu().ChangeGemCount(5);
  Frame();
  EXPECT_FALSE(WarningShown());
  EXPECT_EQ(Durable("moneyCount"), money + 500);
  EXPECT_EQ(Durable("gemCount"), menu().gemCount);
}

// A tampered store at the int limits: the wallet saturates instead of wrapping negative, and
// the level is held to the highest level the game counts.
TEST_F(SaveFailureScenarioTest, WalletAndLevelAtTheIntLimitSaturate) {
  store->SetInt("moneyCount", INT_MAX);
  store->SetInt("gemCount", INT_MAX - 3);
  store->SetInt("skillLevel", 1);
  StartAt(INT_MAX);
  Frames(2);
  EXPECT_EQ(gm().currentLevel, GameManager::kHighestLevel);
  menu().ChangeMoney(gm().currentLevel * 50);
  menu().ChangeGemCount(gm().currentLevel * 5);
  EXPECT_EQ(menu().moneyCount, INT_MAX);
  EXPECT_EQ(menu().gemCount, INT_MAX);
  EXPECT_EQ(Durable("moneyCount"), INT_MAX);
  menu().ChangeMoney(-100);
  EXPECT_EQ(menu().moneyCount, INT_MAX - 100);
}

}  // namespace
