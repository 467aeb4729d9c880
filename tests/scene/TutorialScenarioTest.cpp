#include "GameSceneHarness.h"

namespace {

// Level 1 on a fresh store: the eight tutorial steps, driven by the player's presses. The end
// of a wave is the wave rules' to call; here it is the panel's slide back up that they start.
class TutorialScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    StartAt(0);
    Seconds(0.8f);
    first = data().cardLists[0][0];
    second = data().cardLists[0][1];
  }
  void WaveEnds() {
    gm().StartCoroutine(gm().MoveBottomStuff(GameManager::kBottomPanelTravel, 3));
    Seconds(3.7f);
  }
  bool Locked(GameObject& card) { return !card.GetComponent<Button>()->interactable(); }
  bool HintShown(int n) { return gm().tutParts[n]->activeInHierarchy(); }
  int ShownHints() {
    int n = 0;
    for (int i = 0; i < 6; ++i) n += HintShown(i) ? 1 : 0;
    return n;
  }

  int first = 0, second = 0;
};

TEST_F(TutorialScenario, TheEightStepsFollowThePlayersActions) {
  GameManager& g = gm();
  // Step 1: a press on a locked card does nothing.
  std::vector<GameObject*> hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  GameObject* locked = hand[2];
  DropHandCard(*locked, 17);
  EXPECT_TRUE(g.currentCards.empty());
  EXPECT_TRUE(locked->activeSelf());
  EXPECT_EQ(g.tutStep, 1);

  // Place the first card on cells 13 and 14.
  DropHandCard(*hand[1], 13);
  ASSERT_EQ(g.currentCards.size(), 1u);
  EXPECT_EQ(g.tutStep, 2);
  EXPECT_TRUE(HintShown(1));
  EXPECT_EQ(ShownHints(), 1);
  EXPECT_FALSE(g.tutFrame1->activeSelf());
  EXPECT_TRUE(g.tutFrame2->activeSelf());
  EXPECT_FALSE(Locked(*hand[2]));
  EXPECT_TRUE(Locked(*hand[0]));
  // Armed, though the button shows its idle picture.
  EXPECT_TRUE(g.readyForBattle);
  EXPECT_EQ(g.battleBtnImage->sprite, g.battleBtnSprites[0]);
  EXPECT_EQ(Cell(12).tag(), "FreeCell");
  EXPECT_EQ(Cell(17).tag(), "FreeCell");

  // The second, upright card on 12 and 17 (its anchor is the lower cell).
  DropHandCard(*hand[2], 17);
  ASSERT_EQ(g.currentCards.size(), 2u);
  EXPECT_EQ(PlacedOn(12), PlacedOn(17));
  EXPECT_EQ(g.tutStep, 3);
  EXPECT_TRUE(HintShown(2));
  EXPECT_EQ(ShownHints(), 1);
  EXPECT_FALSE(g.tutFrame2->activeSelf());
  EXPECT_EQ(g.battleBtnImage->sprite, g.battleBtnSprites[1]);

  Tap(Find("BattleButton"));
  EXPECT_EQ(g.tutStep, 4);
  EXPECT_EQ(ShownHints(), 0);
  EXPECT_TRUE(Hand().empty());

  // After the first wave: hint 3 and the second tutorial hand.
  WaveEnds();
  EXPECT_EQ(g.tutStep, 5);
  EXPECT_TRUE(HintShown(3));
  hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  EXPECT_EQ(Design(*hand[1]), first);
  EXPECT_EQ(Design(*hand[2]), second);
  EXPECT_TRUE(Locked(*hand[0]));
  EXPECT_FALSE(Locked(*hand[1]));
  EXPECT_TRUE(Locked(*hand[2]));

  const int coins = g.coinCount;
  DropHandCard(*hand[1], 13);
  EXPECT_EQ(PlacedOn(13)->cardLevel, 2);
  EXPECT_EQ(g.coinCount, coins - 30);
  EXPECT_EQ(g.tutStep, 6);
  EXPECT_TRUE(HintShown(4));
  EXPECT_FALSE(Locked(*hand[2]));

  DropHandCard(*hand[2], 17);
  EXPECT_EQ(PlacedOn(17)->cardLevel, 2);
  EXPECT_EQ(g.tutStep, 7);
  EXPECT_TRUE(HintShown(5));
  EXPECT_EQ(ShownHints(), 1);
  EXPECT_EQ(g.currentCards.size(), 2u);

  Tap(Find("BattleButton"));
  EXPECT_EQ(g.tutStep, 8);
  EXPECT_EQ(ShownHints(), 0);
  for (int n = 1; n <= 25; ++n) {
    const bool underCards = n == 12 || n == 13 || n == 14 || n == 17;
    EXPECT_EQ(Cell(n).tag(), underCards ? "FullCell" : "FreeCell") << n;
  }

  // After the second wave the third hand: all free, and the tutorial's dealing ends.
  WaveEnds();
  EXPECT_FALSE(g.tutorial);
  EXPECT_EQ(g.tutStep, 8);
  hand = Hand();
  ASSERT_EQ(hand.size(), 3u);
  EXPECT_EQ(Design(*hand[0]), data().cardLists[0][3]);
  EXPECT_EQ(Design(*hand[1]), data().cardLists[0][1]);
  EXPECT_EQ(Design(*hand[2]), data().cardLists[0][4]);
  for (GameObject* card : hand) EXPECT_FALSE(Locked(*card));
  // The reroll button stays hidden for the whole level.
  EXPECT_FALSE(g.rerollBtn->activeInHierarchy());
}

TEST_F(TutorialScenario, AMergeAtTheWrongStepDoesNotAdvance) {
  GameManager& g = gm();
  std::vector<GameObject*> hand = Hand();
  DropHandCard(*hand[1], 13);
  ASSERT_EQ(g.tutStep, 2);
  // Pressing the battle button at step 2 starts the battle but leaves the step.
  Tap(Find("BattleButton"));
  EXPECT_TRUE(g.battleBtnIsPressed);
  EXPECT_EQ(g.tutStep, 2);
  // And that wave's end deals no hand at all.
  WaveEnds();
  EXPECT_EQ(g.tutStep, 2);
  EXPECT_TRUE(Hand().empty());
}

}  // namespace
