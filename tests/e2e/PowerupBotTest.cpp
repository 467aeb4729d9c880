// The built-in player uses the power-ups through their buttons and the pointer: the bot plays a
// rich level in process, and the battlefield shows what each power-up did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStone.h"
#include "powerups/AirStoneManager.h"
#include "powerups/MineController.h"
#include "powerups/PlayerRocket.h"
#include "scene/GameData.h"
#include "support/BotPlay.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch copy of the game data, which it may edit, and a fresh in-memory
// store.
class BotPowerups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-botpu-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(fs::path(GameData::DefaultDirectory()), dir / "data", fs::copy_options::recursive);
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
  }
  void TearDown() override {
    // The bot's run ends while its store is still set; the pointer is cleared next, so nothing is
    // left pointing at this fixture's store.
    play.reset();
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
    std::string error;
    // The shared game data goes back to the default directory before the scratch copy is deleted.
    // EXPECT rather than ASSERT lets the deletion run even if this fails.
    EXPECT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    fs::remove_all(dir);
  }

  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<BotPlay> play;
  fs::path dir;
};

// What the power-ups did on the battlefield, seen frame by frame.
struct Seen {
  int gunShots = 0;
  int rockets = 0;
  bool stoneStruck = false;
  bool mineLaid = false;
  bool mineWentOff = false;
};

TEST_F(BotPowerups, WithCoinsToSpareTheBotUsesEveryPowerupOfLevelSixAndWins) {
  // A rich level 6: the bot's cards leave coins over for the gun, the stone and a mine.
  nlohmann::json design;
  {
    // The inner block closes the reader before the same file is opened for writing.
    std::ifstream in(dir / "data" / "levels" / "06.json");
    in >> design;
  }
  design["coins"] = 400;
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // Use reads it.
  std::ofstream(dir / "data" / "levels" / "06.json") << design.dump(1);
  std::string error;
  ASSERT_TRUE(GameData::Use((dir / "data").string(), &error)) << error;

  play = std::make_unique<BotPlay>(1, 6, 6);
  Seen seen;
  int lastShot = 0, lastRocket = 0;
  // At most 72000 frames, twenty minutes at 60 frames a second; a finished run ends the loop
  // sooner.
  for (int frame = 0; frame < 60 * 60 * 20 && !play->finished(); ++frame) {
    play->Frame();
    Scene* scene = play->scene();
    GameManager* gm = play->Match();
    if (!gm || gm->currentLevel != 6) continue;
    // Pools count round and round: every step of an index is a shot.
    if (auto* gun = scene->FindObjectOfType<AirArrow>(true)) {
      // Compared with != because the index wraps: a step from the last slot back to 0 still
      // counts. Several steps within one frame count as one.
      if (gun->bulletIndex != lastShot) ++seen.gunShots;
      lastShot = gun->bulletIndex;
    }
    if (auto* battery = scene->FindObjectOfType<PlayerRocket>(true)) {
      if (battery->bulletIndex != lastRocket) ++seen.rockets;
      lastRocket = battery->bulletIndex;
    }
    if (auto* strike = scene->FindObjectOfType<AirStoneManager>(true))
      if (strike->theStone)
        if (auto* stone = strike->theStone->GetComponent<AirStone>())
          seen.stoneStruck |= stone->stonePaticle && stone->stonePaticle->activeSelf();
    // The search must return inactive mines too, since an inactive one is what marks a mine as
    // gone off.
    for (auto* mine : scene->FindObjectsOfType<MineController>(true)) {
      seen.mineLaid = true;
      seen.mineWentOff |= !mine->gameObject().activeSelf();
    }
  }
  ASSERT_TRUE(play->reporter.finished()) << "the bot never finished level 6";
  // back() below needs at least one line, so an empty report stops the test here.
  ASSERT_FALSE(play->reporter.lines().empty());
  // rfind from position 0 matches only at the start of the line.
  EXPECT_EQ(play->reporter.lines().back().rfind("level 6: won", 0), 0u)
      << play->reporter.lines().back();
  EXPECT_GT(seen.gunShots, 0) << "the gun never fired";
  EXPECT_GT(seen.rockets, 0) << "the barrage never launched";
  EXPECT_TRUE(seen.stoneStruck) << "the stone never struck";
  EXPECT_TRUE(seen.mineLaid) << "no mine was laid";
  EXPECT_TRUE(seen.mineWentOff) << "no mine went off";
}

}  // namespace
