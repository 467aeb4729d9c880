/*
 * Plays the preparation board through scripted finger gestures and checks what a player would
 * notice: coins, cell tags, markers, warnings, and where each card ends up. The fixture opens a
 * level and remembers three designs; the tests drop them by cell number and look the result up
 * with PlacedOn and Cell. Cells count from 1 in rows of five, so the across pair anchored on n
 * covers n and n + 1, and the upright pair covers n and n - 5. Script steps only queue up until
 * RunScript or Frame plays them, so positions used to build a gesture are read before it starts.
 */
#include <cmath>

#include "GameSceneHarness.h"
#include "army/BoxController.h"
#include "army/WeaponController.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Level 2: the menu, then a hand of the first three designs (two-cell across, two-cell upright,
// one cell).
class BoardScenario : public GameSceneHarness {
 protected:
  void SetUp() override {
    GameSceneHarness::SetUp();
    StartAt(2);
    Tap(Find("PlayButton"));
    // The tests reach for hand cards straight away, so the screen gets time to change after the
    // press.
    Seconds(0.8f);
    // Read from the same data the game uses, so the tests follow the designs if the first list
    // changes. They still rely on the shapes staying in this order: across, upright, single.
    across = data().cardLists[0][0];
    upright = data().cardLists[0][1];
    single = data().cardLists[0][2];
  }
  // A card costs its unit type's base price once per cell it covers: with a base price of 10, a
  // two-cell design costs 20. Card types count from 1 and unitTypes from 0, hence the - 1.
  int Price(int design) {
    const auto& d = data().designs[design];
    return data().unitTypes[d.cardType - 1].basePrice * d.neededCells;
  }
  // Looks the card up among those still showing in the hand. A bought card is no longer found, so
  // take the reference before the drop, or reroll to get the design back.
  GameObject& HandCard(int design) {
    GameObject* card = HandCardOf(design);
    EXPECT_NE(card, nullptr) << "design " << design << " is not in the hand";
    return *card;
  }
  // Drops a hand card with its anchor cell on cell n.
  void Place(int design, int n) { DropHandCard(HandCard(design), n); }
  // Besides testing the reroll itself, this is how the merge tests get a second card of a design
  // they have already bought. It costs five coins, so read the coin count after it when checking a
  // later price.
  void Reroll() { Tap(Find("RerollButton")); }

  // Design numbers, used as indices into data().designs.
  int across = 0, upright = 0, single = 0;
};

TEST_F(BoardScenario, AHandCardDroppedOnItsFreeCellsIsBoughtAndPlaced) {
  const int coins = gm().coinCount;
  EXPECT_FALSE(gm().readyForBattle);
  EXPECT_EQ(gm().battleBtnImage->sprite, gm().battleBtnSprites[0]);
  Place(across, 13);
  EXPECT_EQ(gm().coinCount, coins - Price(across));
  EXPECT_EQ(gm().coinCountText->text(), std::to_string(coins - Price(across)));
  ASSERT_EQ(gm().currentCards.size(), 1u);
  CardController* card = PlacedOn(13);
  ASSERT_NE(card, nullptr);
  // Both cells must name the same card object, not two cards side by side.
  EXPECT_EQ(card, PlacedOn(14));
  EXPECT_TRUE(card->onGround);
  EXPECT_EQ(card->transform().position(), Cell(13).transform().position());
  for (int n : {13, 14}) {
    EXPECT_EQ(Cell(n).tag(), "FullCell") << n;
    EXPECT_FALSE(MarkerShown(n)) << n;
  }
  // The cells around the pair: 12 and 15 at its ends, 8 and 18 one row either side of 13. They
  // catch a drop that claims more than its own two cells.
  for (int n : {8, 12, 15, 18}) EXPECT_EQ(Cell(n).tag(), "FreeCell") << n;
  // One placed card is enough to make the battle available, and the button's picture changes with
  // it.
  EXPECT_TRUE(gm().readyForBattle);
  EXPECT_EQ(gm().battleBtnImage->sprite, gm().battleBtnSprites[1]);
  // The bought hand card stays out of sight until the hand is cleared.
  EXPECT_EQ(HandCardOf(across), nullptr);
  EXPECT_EQ(Hand().size(), 2u);
}

TEST_F(BoardScenario, DropsThatDoNotFitReturnTheCardForFree) {
  // Taking cell 14 sets up the second case: the across pair anchored on 13 needs 13 and 14. Cell 5
  // ends its row, so a pair anchored there has no second cell.
  Place(single, 14);
  const int coins = gm().coinCount;
  struct Case {
    const char* what;
    int cell;
  } cases[] = {
      {"one of its two cells off the board", 5},
      {"one of its cells taken", 13},
  };
  for (const Case& c : cases) {
    GameObject& card = HandCard(across);
    // Home is read before the drag, because the card has to return to exactly this spot.
    const Vector3 home = card.transform().position();
    Place(across, c.cell);
    EXPECT_EQ(gm().coinCount, coins) << c.what;
    EXPECT_EQ(gm().currentCards.size(), 1u) << c.what;
    EXPECT_TRUE(card.activeSelf()) << c.what;
    EXPECT_EQ(card.transform().position(), home) << c.what;
    EXPECT_FALSE(cm().PreviewCard(across)->activeSelf()) << c.what;
  }
  // Each refused drop had one usable cell. It must still be free, so a card claims all its cells
  // or none.
  EXPECT_EQ(Cell(5).tag(), "FreeCell");
  EXPECT_EQ(Cell(13).tag(), "FreeCell");

  // A release back down in the hand, after passing over the board, buys nothing either.
  GameObject& card = HandCard(across);
  const Vector2 start = ScreenOf(card);
  script.Press(start);
  for (int i = 1; i <= 6; ++i) script.MoveTo(Vector2::Lerp(start, CellPoint(8), i / 6.0f));
  script.Wait(4);
  for (int i = 1; i <= 6; ++i) script.MoveTo(Vector2::Lerp(CellPoint(8), start, i / 6.0f));
  script.Wait(2).Release().Wait(2);
  RunScript();
  EXPECT_EQ(gm().coinCount, coins);
  EXPECT_TRUE(card.activeSelf());
  EXPECT_EQ(Cell(8).tag(), "FreeCell");
}

TEST_F(BoardScenario, WithoutTheCoinsTheCardWarnsAndStaysInTheHand) {
  // Leaves exactly one coin too few. With 100 coins and a price of 40 the change is -(100 - 40 +
  // 1) = -61, which leaves 39.
  gm().ChangeCoin(-(gm().coinCount - Price(across) + 1));
  GameObject& warning = *gm().warnings[0];
  EXPECT_FALSE(warning.activeSelf());
  GameObject& card = HandCard(across);
  const Vector3 home = card.transform().position();
  script.Press(ScreenOf(card)).MoveTo(CellPoint(8)).Wait(3).Release().Wait(2);
  RunScript();
  EXPECT_TRUE(warning.activeSelf());
  // The card was never picked up, so the release over cell 8 has nothing to drop.
  EXPECT_FALSE(cm().hasDeckCard);
  EXPECT_EQ(card.transform().position(), home);
  EXPECT_TRUE(gm().currentCards.empty());
  // It hides itself again.
  Seconds(2);
  EXPECT_FALSE(warning.activeSelf());
}

TEST_F(BoardScenario, PlacedCardsMoveForFreeAndATapKeepsThemWithAPop) {
  Place(across, 13);
  const int coins = gm().coinCount;
  CardController* card = PlacedOn(13);
  ASSERT_NE(card, nullptr);
  Drag(CellPoint(13), CellPoint(6));
  // The same card object as before, so the move neither buys a new card nor makes a copy.
  EXPECT_EQ(PlacedOn(6), card);
  EXPECT_EQ(PlacedOn(7), card);
  EXPECT_EQ(card->transform().position(), Cell(6).transform().position());
  for (int n : {13, 14}) {
    EXPECT_EQ(Cell(n).tag(), "FreeCell") << n;
    EXPECT_TRUE(MarkerShown(n)) << n;
  }
  for (int n : {6, 7}) EXPECT_EQ(Cell(n).tag(), "FullCell") << n;
  EXPECT_EQ(gm().coinCount, coins);

  // Press and release without moving: its own cells count again and it settles back with a pop.
  Animator& pop = *card->forceAnimator;
  // Lets the pop from the move run out. Starting from Idle, the Scale state seen below can only
  // come from the tap.
  Seconds(0.5f);
  EXPECT_EQ(pop.currentStateName(), "Idle");
  script.Press(CellPoint(6)).Wait(3).Release();
  RunScript();
  // Short enough to catch the pop while it is still playing.
  Seconds(0.2f);
  EXPECT_EQ(PlacedOn(6), card);
  EXPECT_EQ(card->transform().position(), Cell(6).transform().position());
  EXPECT_EQ(pop.currentStateName(), "Scale");
  for (int n : {6, 7}) {
    EXPECT_EQ(Cell(n).tag(), "FullCell") << n;
    EXPECT_FALSE(MarkerShown(n)) << n;
  }
}

TEST_F(BoardScenario, TheCarriedPieceIsUnderTheFingerAndLandsWhereItIsSeen) {
  // Each shape carried to the middle of the cells it should cover: the piece's middle is drawn
  // under the finger, and the drop covers exactly those cells.
  struct Case {
    int* design;
    int anchor;
    std::vector<int> covered;
  };
  for (const Case& k :
       {Case{&across, 13, {13, 14}}, Case{&upright, 9, {4, 9}}, Case{&single, 21, {21}}}) {
    SCOPED_TRACE(k.anchor);
    GameObject& card = HandCard(*k.design);
    GameObject& preview = *cm().PreviewCard(*k.design);
    // The finger goes where the piece's middle belongs, which for a pair lies between two cells
    // and not on the anchor.
    const Vector2 finger = DropPoint(card, k.anchor);
    script.Press(ScreenOf(card));
    for (int i = 1; i <= 8; ++i) script.MoveTo(Vector2::Lerp(ScreenOf(card), finger, i / 8.0f));
    script.Wait(3);
    RunScript();
    ASSERT_TRUE(preview.activeSelf());
    // Measures the Body child, because the card's own position is that of its anchor cell, as the
    // placement tests show.
    const Vector2 seen = ScreenOf(preview.transform().Find("Body")->position());
    EXPECT_LT((seen - finger).magnitude(), 3.0f) << seen.x << "," << seen.y;
    script.Release().Wait(2);
    RunScript();
    // For the upright pair the first covered cell is 4, not its anchor 9.
    CardController* placed = PlacedOn(k.covered[0]);
    ASSERT_NE(placed, nullptr);
    for (int n : k.covered) EXPECT_EQ(PlacedOn(n), placed) << n;
    // The loop above proves the expected cells are covered; the count proves there are no others.
    EXPECT_EQ(static_cast<int>(placed->lastCells.size()), static_cast<int>(k.covered.size()));
  }
}

TEST_F(BoardScenario, ADropWithNoRoomSaysWhyAndTheCardGoesBack) {
  Place(across, 13);
  ASSERT_NE(PlacedOn(13), nullptr);
  const int coins = gm().coinCount;
  GameObject& warning = *gm().warnings[GameManager::kNoRoomWarning];
  EXPECT_FALSE(warning.activeSelf());
  // The upright pair over 13 and 8: 13 is taken.
  Place(upright, 13);
  EXPECT_TRUE(warning.activeSelf());
  EXPECT_EQ(gm().coinCount, coins);
  EXPECT_EQ(gm().currentCards.size(), 1u);
  EXPECT_TRUE(HandCard(upright).activeSelf());
  Seconds(2);
  EXPECT_FALSE(warning.activeSelf());
}

TEST_F(BoardScenario, SnappingSwitchesOnOneFrameAfterEnteringTheBoard) {
  GameObject& card = HandCard(single);
  GameObject& preview = *cm().PreviewCard(single);
  // A point at the carried height with x = 5.0: it snaps to 5.3; and one at 3.9 snaps to 2.65.
  const float lift = data().board.mouseOffset.y;
  const Vector2 first = ScreenOf(Vector3(5.0f, lift, 0.2f));
  const Vector2 second = ScreenOf(Vector3(3.9f, lift, -1.0f));
  // Picks the card up and carries it far off the board first, so that the next move is the one
  // that enters it.
  script.Press(ScreenOf(card)).MoveTo(ScreenOf(Vector3(0, 0, -30)));
  RunScript();
  ASSERT_TRUE(cm().hasDeckCard);
  EXPECT_FALSE(cm().snapping);
  script.MoveTo(first);
  // One frame at a time from here: the entering frame still draws the piece under the finger and
  // only sets the flag, and the following frame is the first to snap.
  Frame();
  ASSERT_TRUE(preview.activeSelf());
  EXPECT_NEAR(preview.transform().position().x, 5.0f, 0.02f);  // not yet snapped
  EXPECT_TRUE(cm().snapping);
  script.Wait(1);
  Frame();
  // The grid step is 2.65. 5.0 / 2.65 is about 1.89 and rounds to 2 steps, or 5.3; z = 0.2 rounds
  // to 0.
  EXPECT_FLOAT_EQ(preview.transform().position().x, 2 * 2.65f);
  EXPECT_FLOAT_EQ(preview.transform().position().z, 0);
  EXPECT_NEAR(preview.transform().position().y, data().board.mouseOffset.y, 0.05f);
  script.MoveTo(second);
  Frame();
  // Once snapping is on, a move snaps in its own frame. 3.9 / 2.65 is about 1.47, so one step; z =
  // -1.0 is about -0.38 of a step and rounds to 0.
  EXPECT_FLOAT_EQ(preview.transform().position().x, 2.65f);
  EXPECT_FLOAT_EQ(preview.transform().position().z, 0);
  script.Release().Wait(2);
  RunScript();
}

TEST_F(BoardScenario, OnlyAnEqualCardJigglesAndAHandCardMergeCostsItsPrice) {
  Place(across, 13);
  Place(single, 1);
  // Refills the hand with another across card, and comes before the coins are read so that its
  // cost stays out of the sum.
  Reroll();
  const int coins = gm().coinCount;
  CardController* partner = PlacedOn(13);
  CardController* other = PlacedOn(1);
  ASSERT_TRUE(partner && other);
  // Over the single card nothing jiggles; over the equal card its partner does.
  GameObject& card = HandCard(across);
  const Vector2 start = ScreenOf(card);
  script.Press(start);
  for (int i = 1; i <= 6; ++i) script.MoveTo(Vector2::Lerp(start, CellPoint(1), i / 6.0f));
  script.Wait(4);
  RunScript();
  EXPECT_FALSE(other->isJiggling);
  // Still the same press: the finger goes on from cell 1 to the equal card without letting go.
  for (int i = 1; i <= 6; ++i) script.MoveTo(Vector2::Lerp(CellPoint(1), CellPoint(13), i / 6.0f));
  script.Wait(4);
  RunScript();
  EXPECT_TRUE(partner->isJiggling);
  const Vector3 scale = partner->transform().localScale();
  EXPECT_NE(scale.x, 1.0f);
  EXPECT_EQ(scale.z, 1.0f);
  script.Release().Wait(3);
  RunScript();
  EXPECT_EQ(gm().coinCount, coins - Price(across));
  EXPECT_EQ(partner->cardLevel, 2);
  EXPECT_EQ(partner->transform().localScale(), Vector3::one());
  // The across card and the single one: the merge raised the partner's level and added no third
  // card.
  EXPECT_EQ(gm().currentCards.size(), 2u);
  EXPECT_FALSE(cm().PreviewCard(across)->activeSelf());
  // The merged card looks like its new level and its weapons are a level higher.
  const auto& materials = partner->mergeMats;
  // mergeMats starts at level 2, so its entry 0 matches entry 1 of levelMaterials, which starts at
  // level 1.
  for (auto& r : partner->mergeRenderers) EXPECT_EQ(r->material, materials[0]);
  EXPECT_EQ(materials[0]->name, data().levelMaterials[1].name);
  for (auto& w : partner->boxController->weapons)
    EXPECT_EQ(w->GetComponent<WeaponController>()->weaponLevel, 2);
  EXPECT_TRUE(cm().mergeParticle->activeSelf());
}

TEST_F(BoardScenario, MergingTwoPlacedCardsIsFreeAndFreesTheCells) {
  Place(across, 1);
  Reroll();
  Place(across, 4);
  // Read after both purchases and the reroll, so any change from here on would be a charge for the
  // merge.
  const int coins = gm().coinCount;
  CardController* partner = PlacedOn(1);
  CardController* dragged = PlacedOn(4);
  ASSERT_TRUE(partner && dragged && partner != dragged);
  Drag(CellPoint(4), CellPoint(1));
  EXPECT_EQ(gm().coinCount, coins);
  EXPECT_EQ(partner->cardLevel, 2);
  // The dragged card is the one that goes; the card it was dropped on stays on its cells and takes
  // the new level.
  EXPECT_FALSE(dragged->gameObject().activeSelf());
  ASSERT_EQ(gm().currentCards.size(), 1u);
  EXPECT_EQ(gm().currentCards[0].get(), &partner->gameObject());
  for (int n : {4, 5}) {
    EXPECT_EQ(Cell(n).tag(), "FreeCell") << n;
    EXPECT_TRUE(MarkerShown(n)) << n;
  }
  for (int n : {1, 2}) EXPECT_EQ(Cell(n).tag(), "FullCell") << n;
}

TEST_F(BoardScenario, RerollCostsFiveCoinsAndNothingWithFewer) {
  const int coins = gm().coinCount;
  const std::vector<GameObject*> before = Hand();
  Reroll();
  EXPECT_EQ(gm().coinCount, coins - 5);
  const std::vector<GameObject*> after = Hand();
  ASSERT_EQ(after.size(), 3u);
  // Compares card objects, not designs, since a design may turn up again in the new hand.
  for (GameObject* card : after)
    for (GameObject* old : before) EXPECT_NE(card, old);
  // Leaves four coins, one short of the reroll's price.
  gm().ChangeCoin(-(gm().coinCount - 4));
  Reroll();
  EXPECT_EQ(gm().coinCount, 4);
  EXPECT_EQ(Hand(), after);
}

TEST_F(BoardScenario, TheBattleSlidesThePanelDownAndFreezesTheBoard) {
  Place(upright, 18);
  // Taken before the press, since the slide is measured from the panel's resting place.
  const float shown = gm().bottomPanel->anchoredPosition().y;
  Tap(Find("BattleButton"));
  EXPECT_TRUE(gm().battleBtnIsPressed);
  // The hand is cleared as the slide starts; the placed card stays.
  EXPECT_TRUE(Hand().empty());
  // Outlasts the slide, so the exact offset of 700 can be compared.
  Seconds(0.8f);
  EXPECT_EQ(gm().bottomPanel->anchoredPosition().y, shown - 700);
  CardController* card = PlacedOn(18);
  ASSERT_NE(card, nullptr);
  Drag(CellPoint(18), CellPoint(4));
  EXPECT_EQ(PlacedOn(18), card);
  EXPECT_EQ(card->transform().position(), Cell(18).transform().position());
  EXPECT_FALSE(cm().hasGroundCard);
}

}  // namespace
