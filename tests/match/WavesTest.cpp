/*
 * Plays wave and level endings on a hand-built match and checks the state, the labels, the store
 * and the analytics events they leave. Build wires a scene around one GameManager; the tests then
 * end waves through CheckRemainSoldiers or call Win and Lose directly, and step frames to reach
 * the delayed panels. Time, PlayerPrefs and Analytics are global, so Build sets them afresh and
 * TearDown detaches them. Delays are checked from both sides, with one look just before the moment
 * and one just after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemies/FormationManager.h"
#include "launch/CameraHolder.h"
#include "match/Attempt.h"
#include "match/AttemptWarning.h"
#include "match/GameManager.h"
#include "meta/MenuController.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EnemyKit.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A match controller in the middle of a level, with the panels, labels, wallet, attempt
// warning and camera rig its wave and level endings touch. Its start is switched off: the
// tests set the match state by hand.
class WavesTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(1, 3); }
  void TearDown() override {
    scene.reset();
    Analytics::SetSink(nullptr);
    PlayerPrefs::SetStore(nullptr);
    Time::Reset();
  }

  // Makes a whole new match, and may be called repeatedly within one test. Tables of cases rely on
  // this: the store, the clock and the recorded events all start over for each row.
  void Build(int level, int waves) {
    // The old scene goes first, while the store and the sink its objects may use are still in
    // place.
    scene.reset();
    Time::Reset();
    store = ProgressStore::OpenInMemory();
    PlayerPrefs::SetStore(store.get());
    // The sink outlives a rebuild, so its events are emptied here; the win and loss tables expect
    // exactly one event per row.
    sink.events.clear();
    Analytics::SetSink(&sink);
    scene = std::make_unique<Scene>(5);
    scene->BeginConstruction();
    gm = &scene->CreateObject("GameManager").AddComponent<GameManager>();
    gm->SetEnabled(false);
    // A single entry serves whatever level is asked for. Build(3, 1) counts on level 3 still
    // getting one wave from it.
    gm->waveCountInLevels = {waves};
    gm->waveText = &Label("Waves");
    gm->rewardMoneyText = &Label("WinMoney");
    gm->rewardGemText = &Label("WinGems");
    gm->rewardMoneyTextLose = &Label("LoseMoney");
    gm->rewardGemTextLose = &Label("LoseGems");
    gm->winPanel = &Hidden("WinPanel");
    gm->losePanel = &Hidden("LosePanel");
    for (int i = 0; i < 3; ++i) gm->activeStars.emplace_back(Hidden("Star"));
    gm->formationManager = &scene->CreateObject("Formation").AddComponent<FormationManager>();
    gm->bottomPanel = &RectTransform::Of(scene->CreateObject("BottomPanel"));
    // Parked below its resting height of 0, so that a test can see when the slide up begins and
    // ends.
    gm->bottomPanel->SetAnchoredPosition({0, -700});
    menu = &scene->CreateObject("Menu").AddComponent<MenuController>();
    menu->gameManager = gm;
    menu->moneyCountText = &Label("Money");
    menu->gemCountText = &Label("Gems");
    gm->menuController = menu;
    rig = &scene->CreateObject("CameraHolder").AddComponent<CameraHolder>();
    rig->gameManager = gm;
    gm->cameraHolder = rig;

    // The attempt warning: five icons, more than any level's waves.
    GameObject& warning = Hidden("AttemptWarning");
    warningText = &scene->CreateObject("Text", &warning.transform()).AddComponent<Text>();
    attemptWarning = &warning.AddComponent<AttemptWarning>();
    attemptWarning->gameManager = gm;
    attemptWarning->waveText = gm->waveText;
    for (int i = 0; i < 5; ++i) {
      GameObject& icon = Hidden("Attempt", &warning.transform());
      Attempt& a = icon.AddComponent<Attempt>();
      a.enabledIcon = &scene->CreateObject("On", &icon.transform());
      a.disabledIcon = &Hidden("Off", &icon.transform());
      attemptWarning->attempts.emplace_back(icon);
    }
    gm->warnings = {&Hidden("NotEnoughCoins"), &warning};
    scene->EndConstruction();
    // After creation, which reads the level from the store.
    gm->currentLevel = level;
    // Set by hand along with the level and the running flag, because the controller's own start
    // does not run here.
    gm->shadowLevel = 1;
    gm->gameIsRunning = true;
    Step();
  }

  Text& Label(const char* name) { return scene->CreateObject(name).AddComponent<Text>(); }
  GameObject& Hidden(const char* name, Transform* parent = nullptr) {
    GameObject& g = scene->CreateObject(name, parent);
    g.SetActive(false);
    return g;
  }
  // The clock moves before the scene runs, so every object in a frame sees that frame's time.
  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(dt);
      scene->RunFrame();
    }
  }
  // Waits in real seconds, whatever the time scale. At double speed, 0.4 seconds here let 0.8
  // seconds of game time pass.
  void StepFor(float seconds, float dt = kFrame) {
    // The small allowance keeps rounding in the summed frame times from costing one extra frame
    // when the wait is a whole number of frames.
    const double end = Time::unscaledTime() + seconds - 1e-6;
    while (Time::unscaledTime() < end) Step(1, dt);
  }
  // One soldier of the wave falls and it was the last one.
  void EndTheWave() {
    // The list is replaced rather than added to, so this one death empties the field whatever was
    // listed before.
    GameObject& s = scene->CreateObject("Soldier");
    gm->currentSoldiers = {&s};
    gm->CheckRemainSoldiers(&s);
  }
  GameObject& Warning() const { return *gm->warnings[1]; }
  // Looks the component up through the icon's object, which works for hidden icons too.
  const Attempt& Icon(int i) const { return *attemptWarning->attempts[i]->GetComponent<Attempt>(); }
  // The warning's animation ends: it hides itself.
  void PlayTheWarning() { Warning().SetActive(false); }

  // Declared before the scene on purpose: members are destroyed in reverse order, so the scene
  // goes before the sink and the store.
  std::unique_ptr<ProgressStore> store;
  MemoryAnalyticsSink sink;
  std::unique_ptr<Scene> scene;
  GameManager* gm = nullptr;
  MenuController* menu = nullptr;
  CameraHolder* rig = nullptr;
  AttemptWarning* attemptWarning = nullptr;
  Text* warningText = nullptr;
};

// With three waves the attempts left read 2/3, then 1/3, and the third end loses. The line shows
// what remains, not the number of the wave being played.
TEST_F(WavesTest, EachWaveEndCountsDownTheAttemptsAndTheLastOneLoses) {
  EndTheWave();
  EXPECT_EQ(gm->waveNumber, 2);
  ASSERT_TRUE(Warning().activeSelf());
  EXPECT_EQ(attemptWarning->totalAttempts, 3);
  EXPECT_EQ(warningText->text(), "2/3 attempts remain");
  EXPECT_EQ(gm->waveText->text(), "2/3");
  // One icon per wave of the level; the one just used is crossed out as the warning shows.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attemptWarning->attempts[i]->activeSelf(), i < 3) << i;
  EXPECT_FALSE(Icon(0).enabledIcon->activeSelf());
  EXPECT_TRUE(Icon(0).disabledIcon->activeSelf());
  EXPECT_TRUE(Icon(1).enabledIcon->activeSelf());
  // Hidden again so that the next activeSelf check proves the warning was shown anew and not
  // merely left open.
  PlayTheWarning();

  EndTheWave();
  ASSERT_TRUE(Warning().activeSelf());
  EXPECT_EQ(warningText->text(), "1/3 attempts remain");
  EXPECT_EQ(gm->waveText->text(), "1/3");
  // Two crossed, one whole: as many whole shields as the line says remain.
  EXPECT_TRUE(Icon(0).disabledIcon->activeSelf());
  EXPECT_TRUE(Icon(1).disabledIcon->activeSelf());
  EXPECT_TRUE(Icon(2).enabledIcon->activeSelf());
  PlayTheWarning();
  EXPECT_TRUE(gm->gameIsRunning);

  // The end of the last wave loses the level, with no warning.
  EndTheWave();
  EXPECT_FALSE(Warning().activeSelf());
  EXPECT_FALSE(gm->gameIsRunning);
  EXPECT_TRUE(gm->IsInvoking("LoseWithDelay"));
  // The losing wave does not touch the label, so it never reads 0/3.
  EXPECT_EQ(gm->waveText->text(), "1/3");
}

TEST_F(WavesTest, AOneWaveLevelIsLostAtItsFirstWaveEnd) {
  Build(3, 1);
  EndTheWave();
  EXPECT_FALSE(Warning().activeSelf());
  EXPECT_FALSE(gm->gameIsRunning);
  // The loss is counted at the moment the wave ends, without waiting for the lose panel.
  EXPECT_EQ(store->GetInt("lostCount"), 1);
}

TEST_F(WavesTest, OnlyTheDeathThatEmptiesTheFieldEndsTheWave) {
  GameObject& a = scene->CreateObject("A");
  GameObject& b = scene->CreateObject("B");
  GameObject& stray = scene->CreateObject("NotOfThisWave");
  gm->currentSoldiers = {&a, &b};
  // One of the two listed soldiers falls, then one that is not on the list. Neither leaves the
  // field empty, so the wave number stays at 1 and only the second soldier remains listed.
  gm->CheckRemainSoldiers(&a);
  gm->CheckRemainSoldiers(&stray);
  EXPECT_EQ(gm->waveNumber, 1);
  ASSERT_EQ(gm->currentSoldiers.size(), 1u);
  gm->CheckRemainSoldiers(&b);
  // The camera's return to the board ends the wave at its first step.
  EXPECT_EQ(gm->waveNumber, 2);
  // A death that was never listed still ends a wave once nobody is left.
  gm->CheckRemainSoldiers(&stray);
  EXPECT_EQ(gm->waveNumber, 3);
}

TEST_F(WavesTest, AWaveEndSendsTheEnemiesHomeAndBringsTheBoardBack) {
  GameObject& slot = scene->CreateObject("Slot");
  slot.transform().SetPosition({0, 1, 40});
  EnemyController& enemy = EnemyKit::Build(*scene, {0, 1, 40}, &slot.transform());
  enemy.gameManager = gm;
  enemy.formationManager = gm->formationManager;
  // Moved off its slot by (3, 0, -15), a distance of about 15.3. The last check asks for less than
  // 15, which holds only if the enemy has really walked towards the slot.
  enemy.transform().SetPosition({3, 1, 25});
  enemy.formedOnce = true;
  gm->currentEnemies = {&enemy.gameObject()};
  // Something must be in the ring and the landing state must be set beforehand, or the checks that
  // the wave end clears them would pass without it doing anything.
  gm->formationManager->formEnemies = {&scene->CreateObject("InRing")};
  gm->oneLanded = true;
  gm->bucketPlaceNumber = 4;
  Step();
  EndTheWave();
  EXPECT_FALSE(gm->oneLanded);
  EXPECT_EQ(gm->bucketPlaceNumber, 0);
  EXPECT_TRUE(gm->formationManager->formEnemies.empty());
  // The enemy walks back to its slot.
  EXPECT_FALSE(enemy.formedOnce);
  EXPECT_TRUE(enemy.thisAnimator->GetBool("isRunning"));
  // Three seconds on, the bottom panel slides up for the next hand.
  StepFor(2.9f);
  // Still parked at 2.9 seconds and fully up by 3.6, so the slide has to start after the first and
  // finish before the second.
  EXPECT_EQ(gm->bottomPanel->anchoredPosition().y, -700);
  StepFor(0.7f);
  EXPECT_EQ(gm->bottomPanel->anchoredPosition().y, 0);
  EXPECT_LT(enemy.transform().localPosition().magnitude(), 15.0f);
}

TEST_F(WavesTest, AWinPaysAndAdvancesAfterEightTenths) {
  struct Case {
    int level;
    float timeScale;
    float realDelay;
    const char* money;
    const char* gems;
  };
  const Case cases[] = {
      {1, 1, 0.8f, "100", "10"}, {1, 2, 0.4f, "100", "10"}, {6, 1, 0.8f, "350", "35"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.level) + " at speed " + std::to_string(k.timeScale));
    Build(k.level, 3);
    // Saved up front so that the pending count further down holds only what Win itself wrote:
    // lostCount, checkReward and newCard.
    store->SetInt("lostCount", 2);
    store->Save();
    Time::SetTimeScale(k.timeScale);
    Time::SetFixedDeltaTime(0.02f * k.timeScale);
    gm->Win();
    EXPECT_FALSE(gm->gameIsRunning);
    EXPECT_EQ(store->GetInt("lostCount"), 0);
    EXPECT_EQ(store->GetInt("checkReward"), 1);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store->GetInt("newCard", -1), 0);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], (MemoryAnalyticsSink::Event{MemoryAnalyticsSink::Kind::LevelFinished,
                                                          std::to_string(k.level), true, 0}));
    // Nothing of the win is durable yet.
    EXPECT_EQ(store->PendingCount(), 3u);
    // The panel must open between 0.05 seconds before the delay is up and 0.02 seconds after it, a
    // window of a few frames.
    StepFor(k.realDelay - 0.05f);
    EXPECT_FALSE(gm->winPanel->activeSelf());
    StepFor(0.07f);
    ASSERT_TRUE(gm->winPanel->activeSelf());
    for (const Ref<GameObject>& star : gm->activeStars) EXPECT_TRUE(star->activeSelf());
    // Showing the panel brings the speed back to normal, and the physics step with it: 0.04 at
    // speed 2 returns to 0.02.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(gm->currentLevel, k.level + 1);
    EXPECT_EQ(gm->rewardMoneyText->text(), k.money);
    EXPECT_EQ(gm->rewardGemText->text(), k.gems);
    EXPECT_EQ(menu->moneyCountText->text(), k.money);
    EXPECT_EQ(menu->gemCountText->text(), k.gems);
    // Level, flags and wallet all made durable.
    EXPECT_EQ(store->PendingCount(), 0u);
    // Drops whatever was not saved, so the reads that follow see only what would survive a
    // restart.
    store->DiscardUnsaved();
    EXPECT_EQ(store->GetInt("currentLevel"), k.level + 1);
    EXPECT_EQ(store->GetInt("lostCount", -1), 0);
    EXPECT_EQ(store->GetInt("checkReward"), 1);
    EXPECT_EQ(std::to_string(store->GetInt("moneyCount")), k.money);
    EXPECT_EQ(std::to_string(store->GetInt("gemCount")), k.gems);
  }
}

TEST_F(WavesTest, AWinCutShortBeforeItsDelayIsLost) {
  store->SetInt("currentLevel", 1);
  // The starting level is saved so that there is a durable value to fall back to. Half a second is
  // short of the 0.8 at which the win is saved, so discarding then leaves level 1 and none of the
  // win's flags.
  store->Save();
  gm->Win();
  StepFor(0.5f);
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("currentLevel"), 1);
  EXPECT_FALSE(store->HasKey("checkReward"));
  EXPECT_FALSE(store->HasKey("newCard"));
}

// The pay is half of a win's at the same level, rounded down. Level 4 would win 250 coins and 25
// gems, so its loss pays 125 and 12.
TEST_F(WavesTest, ALossPaysHalfAfterOneAndAHalfSeconds) {
  struct Case {
    int level;
    int lostBefore;
    const char* money;
    const char* gems;
  };
  const Case cases[] = {{1, 0, "50", "5"}, {4, 2, "125", "12"}, {7, 1, "200", "20"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Build(k.level, 3);
    store->SetInt("lostCount", k.lostBefore);
    store->Save();
    gm->Lose();
    EXPECT_FALSE(gm->gameIsRunning);
    // The loss is durable at once.
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(store->GetInt("lostCount"), k.lostBefore + 1);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], (MemoryAnalyticsSink::Event{MemoryAnalyticsSink::Kind::LevelFinished,
                                                          std::to_string(k.level), false, 0}));
    // A second loss trigger changes nothing.
    gm->Lose();
    EXPECT_EQ(store->GetInt("lostCount"), k.lostBefore + 1);
    EXPECT_EQ(sink.events.size(), 1u);
    // The panel is still closed at 1.45 seconds and open by about 1.52, which brackets the delay
    // of one and a half.
    StepFor(1.45f);
    EXPECT_FALSE(gm->losePanel->activeSelf());
    StepFor(0.07f);
    ASSERT_TRUE(gm->losePanel->activeSelf());
    EXPECT_FALSE(gm->winPanel->activeSelf());
    // Unlike a win, a loss leaves the level where it was, so the same one is played again.
    EXPECT_EQ(gm->currentLevel, k.level);
    EXPECT_EQ(gm->rewardMoneyTextLose->text(), k.money);
    EXPECT_EQ(gm->rewardGemTextLose->text(), k.gems);
    EXPECT_EQ(std::to_string(menu->moneyCount), k.money);
    EXPECT_EQ(std::to_string(menu->gemCount), k.gems);
    EXPECT_EQ(store->PendingCount(), 0u);
  }
}

TEST_F(WavesTest, NoLossAfterAWin) {
  gm->Win();
  gm->Lose();
  // Longer than both the win delay of 0.8 seconds and the loss delay of 1.5, so a loss wrongly
  // started would have shown its panel by now.
  StepFor(2.0f);
  EXPECT_TRUE(gm->winPanel->activeSelf());
  EXPECT_FALSE(gm->losePanel->activeSelf());
  EXPECT_EQ(store->GetInt("lostCount"), 0);
  // A wave that ends after the win still runs its steps, and its loss is ignored.
  Build(1, 1);
  gm->Win();
  // In a one-wave level this wave end would normally be a loss. It comes after Win has stopped the
  // match, so no lose panel may follow.
  EndTheWave();
  StepFor(2.0f);
  EXPECT_FALSE(gm->losePanel->activeSelf());
}

}  // namespace
