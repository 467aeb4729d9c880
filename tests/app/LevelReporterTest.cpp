// The level reporter watches a match it does not own: here a bare scene with a match
// controller that does nothing by itself, whose state the test moves the way a level moves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LevelReporter.h"
#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class LevelReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    engine = std::make_unique<Engine>(3);
    engine->RegisterScene(0, [](Scene& scene) {
      GameManager& g = scene.CreateObject("GameManager").AddComponent<GameManager>();
      g.SetEnabled(false);
      g.winPanel = &scene.CreateObject("WinPanel");
      g.losePanel = &scene.CreateObject("LosePanel");
      g.winPanel->SetActive(false);
      g.losePanel->SetActive(false);
    });
  }
  void TearDown() override {
    engine.reset();
    Time::Reset();
  }
  GameManager& gm() { return *engine->scene()->FindObjectOfType<GameManager>(true); }
  // The match's own start reads the level from the store; here it is set once the scene is up.
  void Load() {
    engine->LoadScene(0);
    engine->Frame(kFrame);  // a load asked for between frames happens at the next one
    gm().currentLevel = level;
    gm().shadowLevel = level;
    gm().waveCountInLevels = {2, 3, 3, 4, 4};
  }
  void Frames(LevelReporter& r, int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(kFrame);
      r.AfterFrame(*engine);
    }
  }
  // A match that runs `seconds` and ends with `enemiesLeft` standing on wave `wave`.
  void Play(LevelReporter& r, float seconds, int enemiesLeft, int wave, int coins) {
    gm().gameIsRunning = true;
    gm().totalEnemiesCount = 10;
    Frames(r, 1);
    Frames(r, static_cast<int>(seconds * 60) - 1);
    gm().totalEnemiesCount = enemiesLeft;
    gm().waveNumber = wave;
    gm().coinCount = coins;
    gm().gameIsRunning = false;
    Frames(r, 1);
  }

  std::unique_ptr<Engine> engine;
  int level = 3;
};

TEST_F(LevelReporterTest, AWonLevelIsOneLineOnceItsPanelShows) {
  LevelReporter r(4, nullptr);
  Load();
  Play(r, 10, 0, 3, 35);
  EXPECT_TRUE(r.lines().empty()) << "reported before the panel came up";
  gm().winPanel->SetActive(true);
  Frames(r, 1);
  ASSERT_EQ(r.lines().size(), 1u);
  // The level's game time is counted from the start of the match to its decision.
  EXPECT_EQ(r.lines()[0], "level 3: won in 10.0 s game time, 3 waves, 35 coins left");
  EXPECT_FALSE(r.finished()) << "level 4 is still to play";
  // The next level's win reaches the last level asked for: the run is over, and not failed.
  level = 4;
  Load();
  Play(r, 2, 0, 1, 1);
  Frames(r,
         static_cast<int>(LevelReporter::kPanelWait * 60) + 1);  // no panel: it waits, then says it
  ASSERT_EQ(r.lines().size(), 2u);
  EXPECT_EQ(r.lines()[1], "level 4: won in 2.0 s game time, 1 wave, 1 coin left");
  EXPECT_TRUE(r.finished());
  EXPECT_FALSE(r.failed());
}

TEST_F(LevelReporterTest, ALossCountsTheWavesOfTheDesignAtMostAndThreeInARowEndTheRun) {
  LevelReporter r(5, nullptr);
  for (int attempt = 1; attempt <= LevelReporter::kMaxLossesInARow; ++attempt) {
    Load();
    EXPECT_FALSE(r.finished()) << attempt;
    Play(r, 5, 4, 9, 0);  // wave 9 of a design with 3 waves: 3 are reported
    gm().losePanel->SetActive(true);
    Frames(r, 1);
    ASSERT_EQ(r.lines().size(), static_cast<size_t>(attempt));
    EXPECT_EQ(r.lines().back(), "level 3: lost in 5.0 s game time, 3 waves, 0 coins left");
  }
  EXPECT_TRUE(r.finished());
  EXPECT_FALSE(r.failed()) << "losing is a result, not a failure of the run";
}

TEST_F(LevelReporterTest, ALevelThatNeverEndsFailsTheRunAtTheLimit) {
  LevelReporter r(5, nullptr);
  Load();
  gm().gameIsRunning = true;
  Frames(r, static_cast<int>(LevelReporter::kLevelTimeLimit * 60) - 60);
  EXPECT_FALSE(r.finished());
  Frames(r, 120);
  EXPECT_TRUE(r.finished());
  EXPECT_TRUE(r.failed());
  ASSERT_EQ(r.lines().size(), 1u);
  EXPECT_EQ(r.lines()[0], "level 3: unfinished after 600 s");
}

TEST_F(LevelReporterTest, AStorePastTheLastLevelPlaysNothing) {
  LevelReporter r(2, nullptr);
  Load();
  Frames(r, 1);
  EXPECT_TRUE(r.finished());
  EXPECT_FALSE(r.failed());
  EXPECT_TRUE(r.lines().empty());
}

}  // namespace

namespace {

TEST_F(LevelReporterTest, AHordeRunIsOneLinePerClearedWaveAndOneAtItsEnd) {
  auto store = ProgressStore::OpenInMemory();
  PlayerPrefs::SetStore(store.get());
  LevelReporter r = LevelReporter::Horde(nullptr);
  level = 12;
  Load();
  // A campaign match is not the horde's: nothing is reported of it.
  gm().gameIsRunning = true;
  Frames(r, 60);
  EXPECT_TRUE(r.lines().empty());
  gm().horde = true;
  gm().hordeWave = 1;
  gm().totalEnemiesCount = 22;
  gm().coinCount = 300;
  Frames(r, 600);
  EXPECT_TRUE(r.lines().empty());
  // The frame that clears a wave forms the next one: its enemies are the next line's.
  gm().hordeWave = 2;
  gm().totalEnemiesCount = 52;
  gm().coinCount = 250;
  Frames(r, 1);
  ASSERT_EQ(r.lines().size(), 1u);
  EXPECT_EQ(r.lines()[0],
            "horde wave 1: cleared in 10.0 s game time, 22 enemies, 250 coins; most at once 0 "
            "enemies, 0 of ours, 0 fighting");
  Frames(r, 299);
  gm().hordeWave = 3;
  gm().coinCount = 1;
  Frames(r, 1);
  ASSERT_EQ(r.lines().size(), 2u);
  EXPECT_EQ(r.lines()[1],
            "horde wave 2: cleared in 5.0 s game time, 52 enemies, 1 coin; most at once 0 "
            "enemies, 0 of ours, 0 fighting");
  store->SetInt("hordeBest", 2);
  EXPECT_FALSE(r.finished());
  gm().gameIsRunning = false;
  Frames(r, 30);
  EXPECT_EQ(r.lines().size(), 2u) << "reported before the lose panel came up";
  gm().losePanel->SetActive(true);
  Frames(r, 1);
  ASSERT_EQ(r.lines().size(), 3u);
  EXPECT_EQ(r.lines()[2], "horde: run over on wave 3 after 15.0 s game time, best 2");
  EXPECT_TRUE(r.finished());
  EXPECT_FALSE(r.failed());
  PlayerPrefs::SetStore(nullptr);
}

}  // namespace
