// The designer's loop in the real game scene: an edit of a copied data directory, read again by
// the reload key through Input or by the file watch, starts the level over with the new values;
// a bad edit is refused on screen and the running data stays.
#include "GameSceneHarness.h"
#include "scene/DataReloader.h"
#include "support/DataDirTest.h"

namespace {

class DataReloadScenario : public GameSceneHarness, protected DataDirCopy {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    MakeCopy();
    std::string error;
    ASSERT_TRUE(GameData::Use(dir.string(), &error)) << error;
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    // Later tests of this program play the shipped data again.
    std::string error;
    EXPECT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    RemoveCopy();
  }

  // The key down for one frame and up for the next, as the window host feeds it.
  void PressReload() {
    script.Step();
    Input::SetKey(KeyCode::F5, true);
    engine->Frame(kFrame);
    script.Step();
    Input::SetKey(KeyCode::F5, false);
    engine->Frame(kFrame);
  }

  DataReloader& reloader() { return *scene().FindObjectOfType<DataReloader>(true); }
  bool NoticeShown() { return reloader().panel && reloader().panel->activeInHierarchy(); }
};

TEST_F(DataReloadScenario, TheKeyRestartsTheLevelWithTheEditedValues) {
  StartAt(0);
  ASSERT_TRUE(gm().gameIsRunning);
  EXPECT_EQ(gm().coinCount, 150);
  const int loads = engine->loadCount();

  Edit("levels/01.json", "\"coins\": 150,", "\"coins\": 275,");
  Frame();
  EXPECT_EQ(gm().coinCount, 150) << "nothing is read before the key or the watch";
  PressReload();
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(GameData::Current().levels[0].firstCoins, 275);
  EXPECT_TRUE(gm().gameIsRunning);
  EXPECT_EQ(gm().currentLevel, 1);
  EXPECT_EQ(gm().coinCount, 275);
  EXPECT_EQ(gm().coinCountText->text(), "275");
  EXPECT_FALSE(NoticeShown());
}

TEST_F(DataReloadScenario, ABadEditIsShownAndTheRunningDataStaysUntilItIsFixed) {
  StartAt(0);
  GameManager* before = &gm();
  const int loads = engine->loadCount();

  Edit("levels/01.json", "\"waves\": 3", "\"waves\": -1");
  PressReload();
  Frames(3);
  EXPECT_EQ(engine->loadCount(), loads) << "a refused edit does not restart the level";
  EXPECT_EQ(&gm(), before);
  EXPECT_EQ(GameData::Current().levels[0].waveCount, 3);
  EXPECT_EQ(gm().waveText->text(), "3/3");
  ASSERT_TRUE(NoticeShown());
  // The usual data-error message: the file, the place in it and the problem.
  const std::string shown = reloader().message->text();
  EXPECT_NE(shown.find((dir / "levels" / "01.json").string()), std::string::npos) << shown;
  EXPECT_NE(shown.find(": /waves:"), std::string::npos) << shown;
  EXPECT_NE(shown.find(LoadError()), std::string::npos) << shown;

  // Fixed, and read again: the level starts over and the notice is gone.
  Edit("levels/01.json", "\"waves\": -1", "\"waves\": 2");
  PressReload();
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(gm().waveText->text(), "2/2");
  EXPECT_FALSE(NoticeShown());
}

TEST_F(DataReloadScenario, AnEditOnDiskIsPickedUpWithinASecond) {
  StartAt(0);
  const int loads = engine->loadCount();
  Edit("levels/01.json", "\"coins\": 150,", "\"coins\": 90,");
  Seconds(0.5f);
  EXPECT_EQ(engine->loadCount(), loads) << "the watch looks once a second, not every frame";
  // A second after the scene started, the watch looks and finds the edit.
  Seconds(0.6f);
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(gm().coinCount, 90);

  // A bad edit is refused once; it is not tried again while the files stay as they are.
  Edit("levels/01.json", "\"coins\": 90,", "\"coins\": -5,");
  Seconds(DataReloader::kWatchPeriod + 0.1f);
  ASSERT_TRUE(NoticeShown());
  EXPECT_EQ(engine->loadCount(), loads + 1);
  EXPECT_EQ(gm().coinCount, 90);
  reloader().panel->SetActive(false);
  Seconds(DataReloader::kWatchPeriod * 3);
  EXPECT_FALSE(NoticeShown());
}

}  // namespace
