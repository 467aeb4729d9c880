#include <set>

#include "GameSceneHarness.h"

namespace {

using StartScenario = GameSceneHarness;

TEST_F(StartScenario, BootSceneOpensTheGameScene) {
  engine->LoadScene(0);
  EXPECT_EQ(engine->scene()->buildIndex(), 0);
  // The boot scene is still current right after the load; the switch happens while this frame
  // runs.
  Frame();
  EXPECT_EQ(engine->scene()->buildIndex(), 1);
  Frame();
  EXPECT_TRUE(scene().FindObjectOfType<GameManager>());
}

TEST_F(StartScenario, AFreshStoreStartsTheTutorialAtOnceWithoutTheMenu) {
  StartAt(0);
  // What the store holds after the first load.
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("currentLevel"), 1);
  // The default of -1 tells a missing key from a stored 0 or 1.
  for (size_t i = 0; i < data().unitTypes.size(); ++i)
    EXPECT_EQ(store->GetInt("upgradeLevels" + std::to_string(i), -1), 1) << i;
  // Keys count from 0, so the one numbered by the size itself lies just past the last type and
  // must not exist.
  EXPECT_FALSE(store->HasKey("upgradeLevels" + std::to_string(data().unitTypes.size())));
  EXPECT_EQ(store->GetInt("lostCount", -1), 0);
  EXPECT_EQ(store->GetInt("moneyCount", -1), 0);
  EXPECT_EQ(store->GetInt("gemCount", -1), 0);
  EXPECT_EQ(store->GetInt("skillLevel", -1), 1);
  // Both sound switches start on, and are in the store from the first load.
  EXPECT_EQ(store->GetInt("MusicState", -1), 1);
  EXPECT_EQ(store->GetInt("SFXState", -1), 1);
  for (const char* key : {"checkReward", "newCard", "upgradeTut"})
    EXPECT_FALSE(store->HasKey(key)) << key;

  GameManager& g = gm();
  EXPECT_TRUE(g.gameIsRunning);
  EXPECT_TRUE(g.tutorial);
  EXPECT_FALSE(g.menuCanvas->activeSelf());
  EXPECT_FALSE(g.menuCamera->activeSelf());
  EXPECT_TRUE(g.game->activeSelf());
  EXPECT_FALSE(g.rerollBtn->activeInHierarchy());
  EXPECT_EQ(g.tutStep, 1);
  EXPECT_TRUE(g.tutParent->activeSelf() && g.tutParts[0]->activeInHierarchy());
  EXPECT_TRUE(g.tutFrame1->activeSelf());
  for (int n = 1; n <= 25; ++n)
    EXPECT_EQ(Cell(n).tag(), n == 13 || n == 14 ? "FreeCell" : "FullCell") << n;
  EXPECT_EQ(g.coinCount, data().levels[0].firstCoins);
  EXPECT_EQ(g.coinCountText->text(), std::to_string(data().levels[0].firstCoins));
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].levelName, "1");

  // The first tutorial hand: only its middle card can be picked up.
  std::vector<GameObject*> hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  EXPECT_FALSE(hand[0]->GetComponent<Button>()->interactable());
  EXPECT_TRUE(hand[1]->GetComponent<Button>()->interactable());
  EXPECT_FALSE(hand[2]->GetComponent<Button>()->interactable());
  EXPECT_EQ(Design(*hand[1]), data().cardLists[0][0]);
  EXPECT_EQ(Design(*hand[2]), data().cardLists[0][1]);

  // The panel comes up 0.2 s after the start and lands on its shown place.
  const float loaded = g.bottomPanel->anchoredPosition().y;
  // At 0.15 s the slide has not begun; at 0.85 s it is over. The comparisons are exact, so the
  // slide must end precisely on its target, and the two together put the loaded position at -700.
  Seconds(0.15f);
  EXPECT_EQ(g.bottomPanel->anchoredPosition().y, loaded);
  Seconds(0.7f);
  EXPECT_EQ(g.bottomPanel->anchoredPosition().y, loaded + 700);
  EXPECT_EQ(g.bottomPanel->anchoredPosition().y, 0);
  // No ordinary hand was dealt on top of the tutorial's.
  EXPECT_EQ(Hand().size(), 3u);
}

TEST_F(StartScenario, LevelTwoShowsTheMenuAndPlayDealsAPricedHand) {
  StartAt(2);
  GameManager& g = gm();
  EXPECT_FALSE(g.gameIsRunning);
  EXPECT_TRUE(g.menuCanvas->activeSelf());
  EXPECT_FALSE(g.game->activeSelf());
  EXPECT_EQ(g.moneyRewardTextMenu->text(), "150");
  EXPECT_EQ(g.gemRewardTextMenu->text(), "15");
  EXPECT_TRUE(g.airArrowBtn->activeSelf());
  EXPECT_FALSE(g.airStoneBtn->activeSelf());
  // The menu alone reports no level; the event comes with the press on play.
  EXPECT_TRUE(sink.events.empty());

  Tap(Find("PlayButton"));
  EXPECT_TRUE(g.gameIsRunning);
  EXPECT_FALSE(g.menuCanvas->activeSelf());
  EXPECT_TRUE(g.game->activeSelf());
  EXPECT_EQ(g.coinCount, data().levels[1].firstCoins);
  EXPECT_EQ(g.waveText->text(), "3/3");
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].levelName, "2");
  EXPECT_TRUE(Hand().empty());
  Seconds(0.8f);
  EXPECT_EQ(g.bottomPanel->anchoredPosition().y, 0);
  std::vector<GameObject*> hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  std::set<int> designs;
  for (GameObject* card : hand) {
    const int d = Design(*card);
    designs.insert(d);
    const auto& design = data().designs[d];
    // Card types count from 1, the list from 0. A base price of 10 on a design of 3 cells gives
    // 30.
    const int price = data().unitTypes[design.cardType - 1].basePrice * design.neededCells;
    EXPECT_EQ(card->transform().Find("Price/Amount")->gameObject().GetComponent<Text>()->text(),
              std::to_string(price));
    EXPECT_TRUE(card->GetComponent<Button>()->interactable());
  }
  // Level 2 deals from the first three designs of the first list.
  std::set<int> expected(data().cardLists[0].begin(), data().cardLists[0].begin() + 3);
  // Three cards that match a set of three designs leave no room for a repeat: a duplicate would
  // shrink the set to two. The order of dealing stays free.
  EXPECT_EQ(designs, expected);
}

// The menu stands in front of the ground of the level its play button starts, whatever theme:
// the desert, the snowfield, and the meadow again once the designs come round.
class MenuTheme : public GameSceneHarness, public testing::WithParamInterface<int> {};

TEST_P(MenuTheme, TheMenuShowsTheThemeOfTheLevelAboutToBePlayed) {
  StartAt(GetParam());
  GameManager& g = gm();
  ASSERT_FALSE(g.gameIsRunning);
  const size_t design = static_cast<size_t>(g.shadowLevel - 1);
  ASSERT_LT(design, g.envs.size());
  const GameObject* shown = g.envs[design].get();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->activeSelf());
  for (const Ref<GameObject>& env : g.envs) {
    if (env.get() != shown) {
      EXPECT_FALSE(env->activeSelf()) << env->name();
    }
  }
  EXPECT_EQ(RenderSettings::skybox, g.skyboxes[design]);
}

INSTANTIATE_TEST_SUITE_P(Levels, MenuTheme, testing::Values(2, 3, 7));

}  // namespace
