#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "effects/RandomItem.h"
#include "enemies/HealthControllerEnemy.h"
#include "match/Attempt.h"
#include "match/AttemptWarning.h"
#include "meta/MenuController.h"
#include "scene/MenuBuilder.h"

namespace {

// How a level ends, as the player sees it: the panels, the rewards, the store, and what the
// menu shows on the way back.
class OutcomeScenario : public GameSceneHarness {
 protected:
  MenuController& menu() { return *gm().menuController; }
  // A button inside a panel, by its path there.
  GameObject& In(const Ref<GameObject>& panel, const std::string& path) {
    Transform* t = panel->transform().Find(path);
    EXPECT_TRUE(t) << path;
    return t->gameObject();
  }
  // Every living enemy struck down the way a soldier's blow does it.
  void KillAll() {
    const std::vector<Ref<GameObject>> enemies = gm().currentEnemies;
    for (const Ref<GameObject>& e : enemies) {
      const int coins = gm().coinCount;
      const int left = gm().totalEnemiesCount;
      HealthControllerEnemy& health = *e->GetComponent<HealthControllerEnemy>();
      health.ReduceHealth(health.currentHealth + 1, nullptr, false, true);
      EXPECT_EQ(gm().coinCount, coins + health.enemyValue);
      EXPECT_EQ(gm().enemyCountText->text(), std::to_string(left - 1));
      Frame();
    }
  }
  static bool AllShown(const std::vector<Ref<GameObject>>& list, bool shown) {
    for (const Ref<GameObject>& o : list)
      if (o->activeSelf() != shown) return false;
    return !list.empty();
  }
  // The wave's last soldier falls: the camera rig's return ends the wave.
  void LoseAWave() {
    gm().CheckRemainSoldiers(nullptr);
    Frame();
  }
};

TEST_F(OutcomeScenario, WinningLevelOnePaysOnTheWinPanelAndTheMenuAnnouncesTheNewCard) {
  StartAt(0);
  Seconds(0.3f);  // the formation steps onto its slots, one enemy a frame
  ASSERT_EQ(gm().currentEnemies.size(), data().levels[0].formationSlots.size());
  EXPECT_EQ(gm().enemyCountText->text(), std::to_string(data().levels[0].enemiesNeeded));
  KillAll();
  EXPECT_FALSE(gm().gameIsRunning);
  // The panel waits 0.8 s, then pays 100 money and 10 gems for level 1.
  Seconds(0.7f);
  EXPECT_FALSE(gm().winPanel->activeSelf());
  Seconds(0.15f);
  ASSERT_TRUE(gm().winPanel->activeInHierarchy());
  EXPECT_TRUE(AllShown(gm().activeStars, true));
  EXPECT_EQ(gm().rewardMoneyText->text(), "100");
  EXPECT_EQ(gm().rewardGemText->text(), "10");
  EXPECT_EQ(menu().moneyCountText->text(), "100");
  // The stars pop in and settle at full size.
  Seconds(1.3f);
  for (const Ref<GameObject>& star : gm().activeStars)
    EXPECT_NEAR(star->transform().localScale().x, 1, 1e-3f);
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("currentLevel"), 2);
  EXPECT_EQ(store->GetInt("moneyCount"), 100);
  EXPECT_EQ(store->GetInt("gemCount"), 10);
  EXPECT_EQ(store->GetInt("newCard"), 1);
  EXPECT_EQ(store->GetInt("checkReward"), 1);

  // The panel's control leaves the match: the scene comes back with the menu of level 2.
  Tap(In(gm().winPanel, "Card/LeaveButton"));
  ASSERT_TRUE(gm().menuCanvas->activeInHierarchy());
  EXPECT_EQ(gm().currentLevel, 2);
  EXPECT_EQ(menu().moneyCountText->text(), "100");
  EXPECT_EQ(menu().gemCountText->text(), "10");
  // Level 2 deals a third card type: the panel shows it, and it alone.
  GameObject& cards = *menu().newCardsParent;
  ASSERT_TRUE(cards.activeInHierarchy());
  const int third = MenuBuilder::UnlockOrder(data())[2];
  for (int k = 0; k < cards.transform().childCount(); ++k) {
    GameObject& child = cards.transform().GetChild(k)->gameObject();
    EXPECT_EQ(child.activeSelf(), k == 0) << child.name();
  }
  EXPECT_EQ(cards.transform().GetChild(0)->gameObject().name(),
            "NewCard " + data().unitTypes[third - 1].name);
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("newCard"), 0);
  // The reward effect waits for the panel to be closed.
  Seconds(0.5f);
  EXPECT_TRUE(AllShown(menu().randomMoneys, false));

  // Closing it plays the effect: money pictures 0.1 s later, gems 0.15 s later.
  script.Tap(ScreenOf(In(menu().newCardsParent,
                         "NewCard " + data().unitTypes[third - 1].name + "/Card/GreatButton")));
  for (int i = 0; i < 10 && cards.activeInHierarchy(); ++i) Frame();
  ASSERT_FALSE(cards.activeInHierarchy());
  EXPECT_EQ(store->GetInt("checkReward"), 0);
  const double closed = Time::time();
  auto until = [&](const std::vector<Ref<GameObject>>& list) {
    for (int i = 0; i < 60 && !AllShown(list, true); ++i) Frame();
    return Time::time() - closed;
  };
  EXPECT_NEAR(until(menu().randomMoneys), 0.1, kFrame);
  EXPECT_TRUE(AllShown(menu().randomGems, false));
  EXPECT_NEAR(until(menu().randomGems), 0.15, kFrame);
  // Each picture flies into the wallet and goes out there.
  const Vector3 wallet =
      menu().randomMoneys[0]->GetComponent<RandomItem>()->target->transform().position();
  Seconds(0.1f);
  EXPECT_LT(
      Vector3::Distance(menu().randomMoneys[0]->transform().position(), wallet),
      Vector3::Distance(menu().randomMoneys[0]->GetComponent<RandomItem>()->firstPos, wallet));
  Seconds(1.5f);
  EXPECT_TRUE(AllShown(menu().randomMoneys, false));
  EXPECT_TRUE(AllShown(menu().randomGems, false));
  // Only a display: the wallet was paid when the panel showed.
  EXPECT_EQ(menu().moneyCount, 100);
}

TEST_F(OutcomeScenario, EachLostWaveWarnsAndTheLastOneShowsTheLosePanel) {
  StartAt(4);
  Tap(Find("PlayButton"));
  Seconds(0.5f);
  ASSERT_TRUE(gm().gameIsRunning);
  ASSERT_EQ(gm().waveText->text(), "3/3");
  GameObject& warning = *gm().warnings[1];
  AttemptWarning& attempts = *warning.GetComponent<AttemptWarning>();

  struct Expect {
    const char* text;
    const char* waves;
  } const waves[] = {{"2/3 attempts remain", "2/3"}, {"1/3 attempts remain", "1/3"}};
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE(w);
    LoseAWave();
    ASSERT_TRUE(warning.activeInHierarchy());
    EXPECT_EQ(attempts.attmeptText->text(), waves[w].text);
    EXPECT_EQ(gm().waveText->text(), waves[w].waves);
    // One icon per wave of this level; every used one is crossed out as the warning appears,
    // one whole shield for each attempt the line says remains, and the warning hides itself.
    for (size_t i = 0; i < attempts.attempts.size(); ++i)
      EXPECT_EQ(attempts.attempts[i]->activeSelf(), i < 3) << i;
    for (int frame = 0; frame < 2; ++frame, Seconds(0.8f))
      for (int i = 0; i < 3; ++i) {
        const Attempt& icon = *attempts.attempts[i]->GetComponent<Attempt>();
        EXPECT_EQ(icon.disabledIcon->activeSelf(), i <= w) << i;
        EXPECT_EQ(icon.enabledIcon->activeSelf(), i > w) << i;
      }
    Seconds(0.7f);
    EXPECT_FALSE(warning.activeSelf());
    Seconds(1.5f);  // the next hand comes up
  }
  LoseAWave();
  EXPECT_FALSE(warning.activeSelf());
  EXPECT_FALSE(gm().gameIsRunning);
  Seconds(1.4f);
  EXPECT_FALSE(gm().losePanel->activeSelf());
  Seconds(0.15f);
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  EXPECT_FALSE(gm().winPanel->activeSelf());
  // Half of the win of level 4, rounded down.
  EXPECT_EQ(gm().rewardMoneyTextLose->text(), "125");
  EXPECT_EQ(gm().rewardGemTextLose->text(), "12");
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("lostCount"), 1);
  EXPECT_EQ(store->GetInt("currentLevel"), 4);
  EXPECT_EQ(store->GetInt("moneyCount"), 125);

  // Trying again plays the same level, with the marker and weaker enemies.
  Tap(In(gm().losePanel, "Card/LeaveButton"));
  ASSERT_TRUE(gm().menuCanvas->activeInHierarchy());
  EXPECT_EQ(gm().currentLevel, 4);
  EXPECT_FALSE(gm().lostCountImage->activeInHierarchy());
  Tap(Find("PlayButton"));
  Seconds(0.5f);
  EXPECT_TRUE(gm().lostCountImage->activeInHierarchy());
  ASSERT_FALSE(gm().currentEnemies.empty());
  const HealthControllerEnemy& e = *gm().currentEnemies[0]->GetComponent<HealthControllerEnemy>();
  const GameData::EnemyKind& kind = data().enemyKinds[gm().thisLevelEnemyType1];
  // Level 4's designer health, times its design's strength, times the weakening of one loss.
  EXPECT_FLOAT_EQ(e.maxHealth, (kind.health + 80 * 4 - 240) * data().levels[3].enemyHealth * 0.75f);
}

TEST_F(OutcomeScenario, TheBottomBarSwitchesPagesAndTheHomePageShowsTheLevel) {
  StartAt(3);
  MenuController& m = menu();
  ASSERT_EQ(m.panels.size(), 3u);
  EXPECT_TRUE(m.panels[1]->activeSelf());
  EXPECT_FALSE(m.panels[0]->activeSelf() || m.panels[2]->activeSelf());
  EXPECT_EQ(m.panels[1]->transform().Find("Level")->gameObject().GetComponent<Text>()->text(),
            "LEVEL 3");
  EXPECT_EQ(gm().moneyRewardTextMenu->text(), "200");
  EXPECT_EQ(gm().gemRewardTextMenu->text(), "20");
  // The stage bar: levels 1 and 2 won, 3 next.
  ASSERT_EQ(gm().levelbarSquares.size(), 5u);
  EXPECT_EQ(gm().levelbarSquares[0]->color, gm().passedColor);
  EXPECT_EQ(gm().levelbarSquares[1]->color, gm().passedColor);
  EXPECT_EQ(gm().levelbarSquares[2]->color, gm().curreltLevelColor);
  EXPECT_NE(gm().levelbarSquares[3]->color, gm().passedColor);

  for (int page : {2, 0, 1}) {
    SCOPED_TRACE(page);
    Tap(Find("PageButton" + std::to_string(page)));
    EXPECT_EQ(m.currentPanelIndex, page);
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(m.panels[n]->activeSelf(), n == page) << n;
      EXPECT_EQ(m.bottomBtns[n]->sizeDelta().y, n == page ? 190 : 175) << n;
      EXPECT_EQ(m.btnImages[n]->color, n == page ? m.activeColor : m.deactiveColor) << n;
      EXPECT_EQ(m.btnLights[n]->color, n == page ? m.activeColor2 : m.deactiveColor2) << n;
    }
  }
  // Home again: play starts the match.
  Tap(Find("PlayButton"));
  EXPECT_TRUE(gm().gameIsRunning);
}

}  // namespace
