// Level 1 as a first-time player meets it: the shipped design, a fresh store and the built-in
// player pressing what the hints point at. The first battle must leave enemies standing, so
// that the merge lesson and the second battle are what the player goes through, and the chain
// must run through its eight steps in order before the level is won.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/CardController.h"
#include "match/GameManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "scene/GameData.h"
#include "support/BotPlay.h"

namespace {

// What one play of level 1 went through, frame by frame.
struct Walk {
  std::vector<int> steps;                     // each step the chain entered, in order
  int enemiesAfterFirstWave = -1;             // still standing when the panel came back up
  std::vector<int> cardLevelsInSecondBattle;  // of the placed cards, as it starts
  bool won = false;
  bool hintShownAtTheEnd = false;  // any level-1 hint still up when the level was decided
  std::string line;
};

class TutorialPlay : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Screen::SetSize(720, 1280);
    std::string error;
    ASSERT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
  }
  void TearDown() override {
    play.reset();
    PlayerPrefs::SetStore(nullptr);
    Input::Reset();
    Time::Reset();
    RenderSettings::Reset();
  }

  Walk PlayLevelOne(int seed) {
    play = std::make_unique<BotPlay>(seed, 1, 1);
    Walk walk;
    for (int frame = 0; frame < 60 * 60 * 10 && !play->finished(); ++frame) {
      play->Frame();
      GameManager* gm = play->Match();
      if (!gm || gm->currentLevel != 1) continue;
      // Step 0 is the scene before the level's set-up has entered the chain.
      if (gm->tutStep != 0 && (walk.steps.empty() || walk.steps.back() != gm->tutStep)) {
        walk.steps.push_back(gm->tutStep);
        if (gm->tutStep == 5) walk.enemiesAfterFirstWave = gm->totalEnemiesCount;
        if (gm->tutStep == 8)
          for (const auto& card : gm->currentCards)
            if (card)
              if (auto* c = card->GetComponent<CardController>())
                walk.cardLevelsInSecondBattle.push_back(c->cardLevel);
      }
    }
    if (GameManager* gm = play->Match())
      for (int i = 0; i < 6 && i < static_cast<int>(gm->tutParts.size()); ++i)
        walk.hintShownAtTheEnd |= gm->tutParts[i] && gm->tutParts[i]->activeInHierarchy();
    if (!play->reporter.lines().empty()) walk.line = play->reporter.lines().back();
    walk.won = walk.line.rfind("level 1: won", 0) == 0;
    return walk;
  }

  std::unique_ptr<ProgressStore> store;
  std::unique_ptr<BotPlay> play;
};

TEST_P(TutorialPlay, TheFirstBattleLeavesEnemiesAndTheChainRunsItsEightStepsBeforeTheWin) {
  const Walk walk = PlayLevelOne(GetParam());
  EXPECT_EQ(walk.steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << walk.line;
  EXPECT_GT(walk.enemiesAfterFirstWave, 0) << "the first wave must not clear the field";
  // Both tutorial cards were merged before the second battle.
  EXPECT_EQ(walk.cardLevelsInSecondBattle, (std::vector<int>{2, 2}));
  EXPECT_TRUE(walk.won) << walk.line;
  // Won in the second battle: the lesson pays off at once.
  EXPECT_NE(walk.line.find(", 2 waves,"), std::string::npos) << walk.line;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TutorialPlay, ::testing::Values(1, 2, 3, 7));

// A player strong enough to clear the field in the first battle wins at once: the chain stops
// where it stands, no hint is left over the win, and the next level is stored.
TEST_F(TutorialPlay, AFirstBattleThatClearsTheFieldWinsTheLevelCleanly) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "legion-tut-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::copy(GameData::DefaultDirectory(), dir, fs::copy_options::recursive);
  nlohmann::json design;
  std::ifstream(dir / "levels" / "01.json") >> design;
  design["enemyHealth"] = 0.2;
  std::ofstream(dir / "levels" / "01.json") << design.dump(1);
  std::string error;
  ASSERT_TRUE(GameData::Use(dir.string(), &error)) << error;

  const Walk walk = PlayLevelOne(1);
  EXPECT_TRUE(walk.won) << walk.line;
  EXPECT_NE(walk.line.find(", 1 wave,"), std::string::npos) << walk.line;
  EXPECT_EQ(walk.steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(walk.hintShownAtTheEnd);
  EXPECT_EQ(store->GetInt("currentLevel"), 2);

  EXPECT_TRUE(GameData::Use(GameData::DefaultDirectory(), &error)) << error;
  fs::remove_all(dir);
}

}  // namespace
