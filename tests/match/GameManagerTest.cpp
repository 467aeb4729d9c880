/*
 * Checks the match controller's level bookkeeping, economy, speed control, panel motion and small
 * UI helpers. The fixture tests build a scene around one controller, some after seeding an
 * in-memory store, then call its methods directly and read back fields, labels, saved keys and
 * recorded analytics events. Saved values must be set before Build, because the controller loads
 * them while the scene finishes construction. PrepareLevel comes after that and turns the loaded
 * level and loss count into coins, wave text and enemy factors. Time, PlayerPrefs and Analytics
 * are global, so the fixture connects them before a test and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// A scene with a match controller and the few objects its operations touch.
class GameManagerTest : public ::testing::Test {
 protected:
  // The store and the sink are attached before a test can call Build, since the controller reads
  // its saves during construction. PlayerPrefs gets a bare pointer, so the fixture keeps ownership
  // of the store.
  void SetUp() override {
    Time::Reset();
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    Analytics::SetSink(&sink);
  }
  void TearDown() override {
    // The scene goes first, while the sink and the store are still attached, so no component
    // outlives the services it may use.
    scene.reset();
    Analytics::SetSink(nullptr);
    PlayerPrefs::SetStore(nullptr);
    Time::Reset();
  }

  // Builds the controller with `designs` level designs and 9 card types; `configure` runs
  // before it wakes up, like scene data.
  template <class F>
  GameManager& Build(int designs, F configure) {
    // A test may call Build repeatedly: the scene is replaced, but the store and the recorded
    // events stay, so a value set between builds is what the next controller loads.
    scene = std::make_unique<Scene>(7);
    scene->BeginConstruction();
    GameObject& g = scene->CreateObject("GameManager");
    gm = &g.AddComponent<GameManager>();
    // Design n sits at index n - 1, so design 2 starts with 101 coins.
    for (int i = 0; i < designs; ++i) {
      gm->formations.push_back(&scene->CreateObject("Formation"));
      gm->firstCoins.push_back(100 + i);
      gm->waveCountInLevels.push_back(3);
    }
    // Card i does 10 * (i + 1) damage at upgrade level 1 and changes by 2 per level, so card 8
    // starts at 90.
    for (int i = 0; i < 9; ++i) {
      gm->upgradeLevels.push_back(1);
      gm->cardDamages.push_back(10.0f * (i + 1));
      gm->cardUpAmounts.push_back(2.0f);
      gm->cardBasePrices.push_back(10);
    }
    gm->levelText = &Label("Level");
    gm->coinCountText = &Label("Coins");
    gm->waveText = &Label("Waves");
    gm->moneyRewardTextMenu = &Label("Money");
    gm->gemRewardTextMenu = &Label("Gems");
    gm->lostCountImage = &scene->CreateObject("LostCount");
    gm->lostCountImage->SetActive(false);
    configure(*gm);
    // The controller wakes up here, so whatever it needs at that moment has to be wired above.
    // Objects a test assigns after Build returns are seen by later calls only.
    scene->EndConstruction();
    return *gm;
  }
  GameManager& Build(int designs = 30) {
    return Build(designs, [](GameManager&) {});
  }

  Text& Label(const char* name) { return scene->CreateObject(name).AddComponent<Text>(); }

  // The clock moves first, so that whatever the scene runs in this frame already sees the new dt.
  void Frame(float dt = 1.0f / 60.0f) {
    Time::BeginFrame(dt);
    scene->RunFrame();
  }

  std::unique_ptr<ProgressStore> store;
  MemoryAnalyticsSink sink;
  std::unique_ptr<Scene> scene;
  GameManager* gm = nullptr;
};

// Levels up to the design count map to themselves. Beyond it the expected design is designs - 10 +
// (level - designs - 1) % 10 + 1: level 41 of 30 gives 20 + 0 + 1 = 21, and level 25 of 10 gives 0
// + 4 + 1 = 5. The 12-design rows show that the cycle stays ten long and leaves out designs 1 and
// 2.
TEST(GameManagerLevels, PastTheLastDesignTheLastTenCycle) {
  struct Case {
    int level, designs, design;
  } cases[] = {{1, 30, 1},   {30, 30, 30}, {31, 30, 21}, {40, 30, 30}, {41, 30, 21},
               {10, 10, 10}, {11, 10, 1},  {25, 10, 5},  {12, 12, 12}, {13, 12, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(GameManager::ShadowLevelFor(c.level, c.designs), c.design)
        << "level " << c.level << " of " << c.designs;
}

TEST_F(GameManagerTest, FirstRunWritesTheLevelChainAndFlushesIt) {
  Build();
  EXPECT_EQ(gm->currentLevel, 1);
  EXPECT_EQ(gm->shadowLevel, 1);
  // What a restart after a crash would see: everything is durable already.
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("currentLevel"), 1);
  // The -1 default tells a stored 0 from a missing key, so this proves that the key was written.
  EXPECT_EQ(store->GetInt("lostCount", -1), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(store->GetInt("upgradeLevels" + std::to_string(i)), 1) << i;
  // Nine cards use the suffixes 0 to 8; a key ending in 9 would mean one write too many.
  EXPECT_FALSE(store->HasKey("upgradeLevels9"));
  EXPECT_FALSE(store->HasKey("checkReward"));
  EXPECT_FALSE(store->HasKey("newCard"));
  // The level label keeps its scene text on the first run.
  EXPECT_EQ(gm->levelText->text(), "");
}

// Once currentLevel is saved, the stored upgrade levels replace the 1s that Build filled in, and a
// card without a key drops to 0 instead of keeping its 1. Level 33 of 30 designs plays design 20 +
// 2 + 1 = 23.
TEST_F(GameManagerTest, LaterRunLoadsLevelAndUpgradesAMissingKeyReadsZero) {
  store->SetInt("currentLevel", 33);
  store->SetInt("upgradeLevels0", 4);
  store->SetInt("upgradeLevels8", 2);
  Build();
  EXPECT_EQ(gm->currentLevel, 33);
  EXPECT_EQ(gm->shadowLevel, 23);
  EXPECT_EQ(gm->levelText->text(), "Level\n33");
  EXPECT_EQ(gm->upgradeLevels[0], 4);
  EXPECT_EQ(gm->upgradeLevels[1], 0);
  EXPECT_EQ(gm->upgradeLevels[8], 2);
  // Upgrade level 1 keeps the designer damage, each level above adds one step, a missing key
  // takes one step off.
  gm->UpdateCardDamages();
  EXPECT_FLOAT_EQ(gm->cardDamages[0], 10 + 3 * 2);
  EXPECT_FLOAT_EQ(gm->cardDamages[1], 20 - 2);
  EXPECT_FLOAT_EQ(gm->cardDamages[8], 90 + 2);
}

TEST_F(GameManagerTest, CreationSetsSpeedAndFrameRate) {
  // Speed and physics step are moved off the expected values first, so the checks pass only if
  // creation really sets them.
  Time::SetTimeScale(2);
  Time::SetFixedDeltaTime(0.04f);
  Build();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(Time::targetFrameRate(), 60);
}

// The factor is 1 without losses, 0.75 after one and 0.6 from two on, so seven losses weaken the
// enemies no further than two. Each row rebuilds the controller to start from a fresh factor.
TEST_F(GameManagerTest, LossesWeakenTheEnemiesOncePerLoad) {
  struct Case {
    int lostCount;
    float factor;
    bool marker;
  } cases[] = {{0, 1.0f, false}, {1, 0.75f, true}, {2, 0.6f, true}, {7, 0.6f, true}};
  for (const Case& c : cases) {
    store->SetInt("currentLevel", 3);
    store->SetInt("lostCount", c.lostCount);
    Build();
    gm->PrepareLevel();
    EXPECT_FLOAT_EQ(gm->reduceHealthFactor, c.factor) << c.lostCount;
    EXPECT_EQ(gm->lostCountImage->activeSelf(), c.marker) << c.lostCount;
  }
}

// The health factor is the design's strength times the loss factor: design 3 has 2.0, which one
// loss turns into 2.0 * 0.75 = 1.5 and two losses into 2.0 * 0.6 = 1.2. Level 13 of 12 falls back
// to design 3.
TEST_F(GameManagerTest, EachDesignScalesItsEnemiesHealthOnTopOfTheLossFactorAndTheirStrikes) {
  struct Case {
    int level, lostCount;
    float factor;
  } cases[] = {{2, 0, 1.5f},
               {3, 0, 2.0f},
               {3, 1, 1.5f},
               {3, 2, 1.2f},
               {12, 0, 6.5f},
               // Past the last design the cycled design's strength applies.
               {13, 0, 2.0f}};
  for (const Case& c : cases) {
    store->SetInt("currentLevel", c.level);
    store->SetInt("lostCount", c.lostCount);
    Build(12, [](GameManager& g) {
      for (int i = 0; i < 12; ++i) {
        g.designEnemyHealth.push_back(1.0f + 0.5f * static_cast<float>(i));
        g.designEnemyDamage.push_back(1.0f + 0.25f * static_cast<float>(i));
      }
    });
    gm->PrepareLevel();
    EXPECT_FLOAT_EQ(gm->reduceHealthFactor, c.factor)
        << "level " << c.level << " lost " << c.lostCount;
    // The strikes follow the design alone: a loss weakens the enemies' health, not their arms.
    const int design = c.level > 12 ? c.level - 10 : c.level;
    EXPECT_FLOAT_EQ(gm->enemyDamageFactor, 1.0f + 0.25f * static_cast<float>(design - 1))
        << "level " << c.level;
  }
}

TEST_F(GameManagerTest, AKillPaysTheDesignsShareAndCarriesTheFractionToTheNext) {
  store->SetInt("currentLevel", 2);
  Build(3, [](GameManager& g) { g.designKillCoins = {1.0f, 0.5f, 0.25f}; });
  ASSERT_EQ(gm->shadowLevel, 2);
  // Half of 7 is 3.5: the half coin left over is paid with the next kill.
  EXPECT_EQ(gm->KillCoins(7), 3);
  EXPECT_EQ(gm->KillCoins(7), 4);
  // The carried fraction is 0 again at this point. A bonus of 1 doubles the share, so the 3.5
  // coins become a whole 7.
  gm->skillCoinBonus = 1;
  EXPECT_EQ(gm->KillCoins(7), 7);
}

// Level 12 of 10 designs plays design 2, whose coins are at index 1, hence 101.
TEST_F(GameManagerTest, PrepareLevelSetsCoinsWavesAndReportsTheStart) {
  store->SetInt("currentLevel", 12);
  Build(10);
  EXPECT_EQ(gm->shadowLevel, 2);
  gm->PrepareLevel();
  EXPECT_EQ(gm->coinCount, 101);
  EXPECT_EQ(gm->coinCountText->text(), "101");
  EXPECT_EQ(gm->waveText->text(), "3/3");
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].kind, MemoryAnalyticsSink::Kind::LevelStarted);
  // Analytics gets the level the player is on, not the design that stands in for it.
  EXPECT_EQ(sink.events[0].levelName, "12");
}

// The signed amount is added as it is and the label follows, 20 - 35 = -15, so a caller that must
// not overspend has to compare the price with coinCount first.
TEST_F(GameManagerTest, ChangeCoinHasNoBound) {
  Build();
  gm->coinCount = 20;
  gm->ChangeCoin(-35);
  EXPECT_EQ(gm->coinCount, -15);
  EXPECT_EQ(gm->coinCountText->text(), "-15");
}

// The money follows 50 + 50 * level, so level 7 shows 400, and the gems are a tenth of it.
TEST_F(GameManagerTest, MenuRewardLabelsShowWhatAWinPays) {
  store->SetInt("currentLevel", 7);
  Build();
  gm->SetLevelbar();
  EXPECT_EQ(gm->moneyRewardTextMenu->text(), "400");
  EXPECT_EQ(gm->gemRewardTextMenu->text(), "40");
}

// The final checks use exact equality, so the slide has to end on start plus offset computed in
// one addition; adding up rounded per-frame steps could miss it. The odd start of -700.3 and the
// uneven frame times are there to expose such drift.
TEST_F(GameManagerTest, BottomPanelSlidesExactly700WhateverTheFrameTimes) {
  RectTransform* panel = nullptr;
  store->SetInt("currentLevel", 3);
  Build(30, [&](GameManager& g) {
    GameObject& p = scene->CreateObject("BottomPanel");
    panel = &RectTransform::Of(p);
    panel->SetAnchoredPosition({0, -700.3f});
    g.bottomPanel = panel;
  });
  const float frames[] = {0.013f, 0.041f, 0.007f, 0.0333f, 0.029f, 0.017f};
  gm->StartCoroutine(gm->MoveBottomStuff(700, 0.2f));
  EXPECT_FALSE(gm->battleBtnIsPressed);
  // Nothing moves during the delay.
  Frame(0.1f);
  EXPECT_FLOAT_EQ(panel->anchoredPosition().y, -700.3f);
  for (int i = 0; i < 60; ++i) Frame(frames[i % 6]);
  EXPECT_EQ(panel->anchoredPosition().y, -700.3f + 700.0f);
  gm->StartCoroutine(gm->MoveBottomStuff(-700, 0.1f));
  // The coroutine runs up to its first wait inside StartCoroutine, so a downward slide raises the
  // flag before any frame has passed, even though its own delay is still ahead.
  EXPECT_TRUE(gm->battleBtnIsPressed);
  for (int i = 0; i < 60; ++i) Frame(frames[(i + 3) % 6]);
  EXPECT_EQ(panel->anchoredPosition().y, -700.3f + 700.0f - 700.0f);
}

// BattleBtn does nothing until BattleState(true) has set readyForBattle, and BattleState(false)
// leaves that flag alone. An accepted press lowers the panel from 0 to -700, well within the 60
// frames stepped here.
TEST_F(GameManagerTest, BattleButtonWaitsForTheFirstPlacementAndStaysArmed) {
  RectTransform* panel = nullptr;
  store->SetInt("currentLevel", 3);
  Build(30, [&](GameManager& g) {
    panel = &RectTransform::Of(scene->CreateObject("BottomPanel"));
    g.bottomPanel = panel;
  });
  gm->BattleBtn();
  EXPECT_FALSE(gm->battleBtnIsPressed);
  gm->BattleState(true);
  gm->BattleState(false);  // the idle picture does not disarm it
  EXPECT_TRUE(gm->readyForBattle);
  gm->BattleBtn();
  EXPECT_TRUE(gm->battleBtnIsPressed);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FLOAT_EQ(panel->anchoredPosition().y, -700.0f);
}

// The physics step scales with the speed, 0.02 * 2 = 0.04, and both become 0 on pause. The order
// of the calls matters, because each button acts on the state the previous one left.
TEST_F(GameManagerTest, FastForwardAndPause) {
  Build();
  gm->pauseObject = &scene->CreateObject("Pause");
  gm->playObject = &scene->CreateObject("Play");
  gm->pauseObject->SetActive(false);
  gm->FastForwardBtn();
  EXPECT_EQ(Time::timeScale(), 2.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.04f);
  gm->SettingBtn();
  EXPECT_TRUE(gm->gameIsPaused);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.0f);
  EXPECT_TRUE(gm->pauseObject->activeSelf());
  EXPECT_FALSE(gm->playObject->activeSelf());
  // Fast-forward while paused runs the game at speed 1 behind the pause panel.
  gm->FastForwardBtn();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(gm->gameIsPaused);
  // Resuming restores the speed saved when pausing.
  gm->SettingBtn();
  EXPECT_FALSE(gm->gameIsPaused);
  EXPECT_EQ(Time::timeScale(), 2.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.04f);
  EXPECT_FALSE(gm->pauseObject->activeSelf());
  EXPECT_TRUE(gm->playObject->activeSelf());
  // Fast-forward is a toggle: from the restored speed 2 it goes back to 1.
  gm->FastForwardBtn();
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameManagerTest, HiddenButtonOpensTheChooserOnTheFifthTap) {
  Build();
  gm->levelChooser = &scene->CreateObject("Chooser");
  gm->levelChooser->SetActive(false);
  for (int i = 0; i < 4; ++i) gm->HiddenBtn();
  EXPECT_FALSE(gm->levelChooser->activeSelf());
  gm->HiddenBtn();
  EXPECT_TRUE(gm->levelChooser->activeSelf());
  gm->levelChooser->SetActive(false);
  // The tap count is not reset by opening, so after the chooser is hidden a single further tap
  // shows it again.
  gm->HiddenBtn();
  EXPECT_TRUE(gm->levelChooser->activeSelf());
}

TEST_F(GameManagerTest, ChooserLabelUsesTheShortestForm) {
  Build();
  Slider& slider = scene->CreateObject("Slider").AddComponent<Slider>();
  slider.minValue = 1;
  slider.maxValue = 60;
  gm->choosingSlider = &slider;
  gm->choosingSliderText = &Label("Choose");
  struct Case {
    float value;
    const char* text;
  } cases[] = {{12, "choose 12"}, {7.9f, "choose 7.9"}, {1, "choose 1"}, {33.5f, "choose 33.5"}};
  for (const Case& c : cases) {
    // The value is set without notifying, so the label can change only through the explicit call
    // below. A value such as 7.9f has to print as 7.9, not with the extra digits of its binary
    // form.
    slider.SetValueWithoutNotify(c.value);
    gm->ChoosingSliderText();
    EXPECT_EQ(gm->choosingSliderText->text(), c.text);
  }
}

TEST_F(GameManagerTest, TutorialHintsByIndex) {
  Build();
  // Eleven hints cover the indices 0 to 10; the highest one used below is 10.
  for (int i = 0; i < 11; ++i) {
    gm->tutParts.push_back(&scene->CreateObject("Hint"));
    gm->tutParts.back()->SetActive(false);
  }
  gm->uiBlocker = &scene->CreateObject("Blocker");
  gm->TutPartsState(3, true);
  EXPECT_TRUE(gm->tutParts[3]->activeSelf());
  gm->TutPartsState(3, false);
  EXPECT_FALSE(gm->tutParts[3]->activeSelf());
  gm->TutPartsState(99, true);  // no such hint: nothing
  gm->PlayTut();
  EXPECT_EQ(gm->tutIndex, 1);
  EXPECT_TRUE(gm->tutParts[0]->activeSelf() && gm->tutParts[1]->activeSelf());
  EXPECT_FALSE(gm->uiBlocker->activeSelf());
  gm->EquipCardTut();
  // tutIndex is a step counter and not the index of the visible hint: step 9 shows hint 6 here,
  // and step 13 shows hint 10 below.
  EXPECT_EQ(gm->tutIndex, 9);
  EXPECT_TRUE(gm->tutParts[6]->activeSelf());
  gm->EquipPowerupCardTut();
  EXPECT_EQ(gm->tutIndex, 13);
  EXPECT_TRUE(gm->tutParts[10]->activeSelf());
}

}  // namespace
