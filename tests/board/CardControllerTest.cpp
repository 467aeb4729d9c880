/*
 * Drives cards by hand through the life of a drag on a 25-cell board and checks what each step
 * leaves behind. SetCard or the moving flag begins a drag, OnTriggerEnter and OnTriggerExit stand
 * in for the physics contacts, and CheckCard judges the drop as a merge, a placement or a return.
 * The tests share state through cell tags and markers, the list of placed cards and the coin
 * count. Order matters: contacts reported before the drag begins are ignored, and slides or pulses
 * show only after frames have run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"
#include "board/CellOfGrid.h"
#include "board/GridManager.h"

namespace {

using CardTest = BoardFixture;

// The total is worked out while the frame runs, not when the fields are set, so Frame() has to
// come before the checks. Type 3 costs 30 per cell here, so two cells give 60, and the label shows
// the bare number.
TEST_F(CardTest, HandCardShowsBasePriceTimesCells) {
  GameObject& hand = scene->CreateObject("Hand");
  CardState& s = hand.AddComponent<CardState>();
  s.cardType = 3;
  s.neededCells = 2;
  s.gameManager = gm;
  s.cardPriceText = &scene->CreateObject("Price").AddComponent<Text>();
  Frame();
  EXPECT_EQ(s.totalPrice, 60);
  EXPECT_EQ(s.cardPriceText->text(), "60");
}

// Cell numbers start at 1 while the vector starts at 0, so cell 13 is cells[12]. Both calls change
// tags only; hiding or showing a marker takes a separate CellMarkerState call, which is why every
// marker is still shown here.
TEST_F(CardTest, CellTagsCountFromOneAndLeaveMarkersAlone) {
  cm->CellState(1, "FullCell");
  EXPECT_EQ(cells[0]->tag(), "FullCell");
  EXPECT_EQ(cells[1]->tag(), "FreeCell");
  cm->CellTags("FullCell");
  cm->CellState(13, "FreeCell");
  for (int n = 1; n <= 25; ++n) {
    EXPECT_EQ(cells[n - 1]->tag(), n == 13 ? "FreeCell" : "FullCell") << n;
    EXPECT_TRUE(MarkerShown(*cells[n - 1])) << n;
  }
  cm->CellState(0, "FreeCell");  // no cell 0: nothing changes
  cm->CellState(26, "FreeCell");
  EXPECT_EQ(cells[0]->tag(), "FullCell");
}

TEST_F(CardTest, DraggedCardCountsFreeCellsInEntryOrder) {
  CardController& card = Card({.placed = false});
  // Ignored while the card is not being dragged.
  card.OnTriggerEnter(ColliderOf(*cells[0]));
  EXPECT_TRUE(card.touchingCells.empty());
  card.moving = true;
  cells[2]->SetTag("FullCell");
  // Indexes 1, 0, 2, 1 are entered and index 2 is full, so the list becomes 1, 0, 1. The later
  // exit of index 1 removes the front entry and leaves 0, 1.
  for (int i : {1, 0, 2, 1}) card.OnTriggerEnter(ColliderOf(*cells[i]));
  ASSERT_EQ(card.touchingCells.size(), 3u);  // the full cell is never counted; no duplicate test
  EXPECT_EQ(card.touchingCells[0].get(), cells[1]);
  EXPECT_EQ(card.touchingCells[1].get(), cells[0]);
  EXPECT_EQ(card.touchingCells[2].get(), cells[1]);
  card.OnTriggerExit(ColliderOf(*cells[1]));  // the first occurrence goes
  ASSERT_EQ(card.touchingCells.size(), 2u);
  EXPECT_EQ(card.touchingCells[0].get(), cells[0]);
  EXPECT_EQ(card.touchingCells[1].get(), cells[1]);
}

// Partners must match in type, shape and level. Entering a second match moves the jiggle to it, so
// at most one of the two candidates pulses at a time.
TEST_F(CardTest, OnlyAnEqualCardJigglesAndTheLastEnteredIsThePartner) {
  CardController& dragged = Card({.type = 2, .shape = 3, .level = 1, .placed = false});
  CardController& higher = Card({.type = 2, .shape = 3, .level = 2});
  CardController& otherShape = Card({.type = 2, .shape = 2, .level = 1});
  CardController& first = Card({.type = 2, .shape = 3, .level = 1});
  CardController& second = Card({.type = 2, .shape = 3, .level = 1});
  Frame();
  dragged.moving = true;
  dragged.OnTriggerEnter(ColliderOf(higher));
  dragged.OnTriggerEnter(ColliderOf(otherShape));
  EXPECT_FALSE(dragged.readyToMerge);
  EXPECT_FALSE(higher.isJiggling || otherShape.isJiggling);
  dragged.OnTriggerEnter(ColliderOf(first));
  EXPECT_TRUE(dragged.readyToMerge && first.isJiggling);
  dragged.OnTriggerEnter(ColliderOf(second));
  EXPECT_EQ(dragged.mergingCard.get(), &second.gameObject());
  EXPECT_TRUE(second.isJiggling);
  EXPECT_FALSE(first.isJiggling);
  // Leaving a card that is not the partner changes nothing; leaving the partner ends it.
  dragged.OnTriggerExit(ColliderOf(first));
  EXPECT_TRUE(dragged.readyToMerge);
  dragged.OnTriggerExit(ColliderOf(second));
  EXPECT_FALSE(dragged.readyToMerge);
  EXPECT_FALSE(second.isJiggling);
  // The reference outlives the contact, so readyToMerge, not a non-null mergingCard, tells whether
  // a merge is on offer.
  EXPECT_EQ(dragged.mergingCard.get(), &second.gameObject());
}

TEST_F(CardTest, CardsAtTheHighestLevelNoLongerPartner) {
  // Two level materials: level 3 is the top.
  CardController& dragged = Card({.level = 3, .placed = false});
  // Both cards share their type and shape defaults and their level, so the level cap alone can
  // refuse this pair.
  CardController& top = Card({.level = 3});
  Frame();
  dragged.moving = true;
  dragged.OnTriggerEnter(ColliderOf(top));
  EXPECT_FALSE(dragged.readyToMerge);
  EXPECT_FALSE(top.isJiggling);
}

TEST_F(CardTest, JigglePulsesWidthAndHeightAndRestoresTheScale) {
  CardController& card = Card({});
  card.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  Frame();
  card.Jiggle();
  // The first pulse step happens at once, with the frame time of the frame it is in.
  const float dt = Time::deltaTime();
  EXPECT_NEAR(card.transform().localScale().x, 1.5f + 0.05f * std::sin(20.0f * dt), 1e-6f);
  for (int i = 0; i < 5; ++i) Frame();
  const Vector3 s = card.transform().localScale();
  // The pulse time adds up frame by frame. With frames of 1/60 s it is 0.1 s here, so the width is
  // 1.5 + 0.05 * sin(2), about 1.545. Depth takes no part in the pulse.
  EXPECT_NEAR(s.x, 1.5f + 0.05f * std::sin(20.0f * (dt + 5 / 60.0f)), 1e-5f);
  EXPECT_FLOAT_EQ(s.x, s.y);
  EXPECT_FLOAT_EQ(s.z, 1.5f);
  // Stopped and started again before the first noticed, it must not keep a pulsed size.
  card.isJiggling = false;
  // The restart happens while the card still has a pulsed size. Taking that size as the new rest
  // scale would make the card drift a little with every restart.
  card.Jiggle();
  for (int i = 0; i < 3; ++i) Frame();
  card.isJiggling = false;
  Frame();
  Frame();
  EXPECT_EQ(card.transform().localScale(), Vector3(1.5f, 1.5f, 1.5f));
}

// Only the main weapons follow the card's level; the extra one stays at 1. The look is picked by
// level minus 2: level 2 wears levels[0] and level 3 wears levels[1]. The effect is moved to the
// card, 1.5 above it.
TEST_F(CardTest, MergeRaisesTheCardItsMainWeaponsAndItsLook) {
  CardController& card = Card({.weapons = 2, .extras = 1}, {2.65f, 0, 0});
  Frame();
  card.isJiggling = true;
  card.MergeThisCard();
  EXPECT_EQ(card.cardLevel, 2);
  EXPECT_FALSE(card.isJiggling);
  for (auto& w : card.boxController->weapons)
    EXPECT_EQ(w->GetComponent<WeaponController>()->weaponLevel, 2);
  EXPECT_EQ(card.boxController->extraWeapons[0]->GetComponent<WeaponController>()->weaponLevel, 1);
  EXPECT_EQ(card.mergeRenderers[0]->material, levels[0]);
  EXPECT_TRUE(mergeEffect->activeSelf());
  EXPECT_EQ(mergeEffect->transform().position(), Vector3(2.65f, 1.5f, 0));
  card.MergeThisCard();
  EXPECT_EQ(card.mergeRenderers[0]->material, levels[1]);
}

// A placed card standing on cells 12 and 13, lifted as a press lifts it.
class PlacedCardTest : public BoardFixture {
 protected:
  // Builds by hand the state a finished placement leaves: tags full, markers hidden, the cells
  // remembered in lastCells and the card listed in currentCards. The card stands at cell a, so a
  // is its home position. Both numbers must lie within 1 to 25.
  CardController& StandingOn(int a, int b) {
    CardController& card = Card({}, cells[a - 1]->transform().position());
    for (int n : {a, b}) {
      cells[n - 1]->SetTag("FullCell");
      CardManager::CellMarkerState(*cells[n - 1], false);
      card.lastCells.push_back(cells[n - 1]);
    }
    gm->currentCards.push_back(&card.gameObject());
    return card;
  }
  // The lift frees the cells; the collider reset reports them entered again.
  void Lift(CardController& card) {
    // SetCard has to come first: it starts the drag and sets the old cells' tags back to free.
    // Entered earlier, the cells would be ignored, and the drop would find nothing under the card.
    card.SetCard();
    for (auto& c : card.lastCells) card.OnTriggerEnter(ColliderOf(*c));
  }
};

TEST_F(PlacedCardTest, PressAndReleaseInPlaceKeepsItOnItsCellsWithThePop) {
  CardController& card = StandingOn(12, 13);
  Frame();
  card.transform().SetPosition(card.transform().position() + Vector3(0.3f, 1.2f, 0.2f));
  Lift(card);
  EXPECT_EQ(cells[11]->tag(), "FreeCell");
  EXPECT_TRUE(MarkerShown(*cells[11]));
  const int coins = gm->coinCount;
  card.CheckCard();
  EXPECT_TRUE(card.forceAnimator->IsTriggerSet("scale"));
  for (int n : {12, 13}) {
    EXPECT_EQ(cells[n - 1]->tag(), "FullCell") << n;
    EXPECT_FALSE(MarkerShown(*cells[n - 1])) << n;
  }
  ASSERT_EQ(card.lastCells.size(), 2u);
  EXPECT_TRUE(card.touchingCells.empty());
  // It settles on the nearer of its cells, in 0.1 s.
  for (int i = 0; i < 8; ++i) Frame();
  // Eight frames of 1/60 s last about 0.133 s, enough for the 0.1 s slide to finish, so the
  // position can be compared exactly.
  EXPECT_EQ(card.transform().position(), cells[11]->transform().position());
  EXPECT_EQ(gm->coinCount, coins);
}

TEST_F(PlacedCardTest, DropOnTheWrongNumberOfFreeCellsSlidesBack) {
  CardController& card = StandingOn(12, 13);
  Frame();
  const Vector3 home = card.transform().position();
  // SetCard is called without Lift, so the old cells are not in touchingCells, as if the card had
  // been carried clear of them.
  card.SetCard();
  card.transform().SetPosition({5, 1.2f, 5});
  card.OnTriggerEnter(ColliderOf(*cells[3]));  // one free cell only
  card.CheckCard();
  for (int n : {12, 13}) {
    // The return tags the old cells full again but does not hide their markers, unlike a drop that
    // succeeds.
    EXPECT_EQ(cells[n - 1]->tag(), "FullCell") << n;
    EXPECT_TRUE(MarkerShown(*cells[n - 1])) << n;  // shown since the lift
  }
  EXPECT_TRUE(MarkerShown(*cells[3]));
  EXPECT_EQ(cells[3]->tag(), "FreeCell");
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(card.transform().position(), home);
}

TEST_F(PlacedCardTest, MovingToNewCellsFreesTheOldOnes) {
  CardController& card = StandingOn(12, 13);
  Frame();
  card.SetCard();
  // Over cells 4 and 5, nearer to 5; the nearest covered cell is where it stands.
  card.transform().SetPosition(cells[4]->transform().position() + Vector3(-0.4f, 1.2f, 0));
  card.OnTriggerEnter(ColliderOf(*cells[3]));
  card.OnTriggerEnter(ColliderOf(*cells[4]));
  card.CheckCard();
  ASSERT_EQ(card.sortedList.size(), 2u);
  // Cell 4 was entered first, yet cell 5 leads because the card is 0.4 from it sideways. The head
  // of sortedList decides where the card comes to rest.
  EXPECT_EQ(card.sortedList[0].get(), cells[4]);
  for (int n : {12, 13}) EXPECT_EQ(cells[n - 1]->tag(), "FreeCell") << n;
  for (int n : {4, 5}) {
    EXPECT_EQ(cells[n - 1]->tag(), "FullCell") << n;
    EXPECT_FALSE(MarkerShown(*cells[n - 1])) << n;
  }
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(card.transform().position(), cells[4]->transform().position());
}

// With equal distances the sort must be stable: cell 5 was entered before cell 4 and stays in
// front. An unstable sort could change the landing cell from one build to another.
TEST_F(PlacedCardTest, EqualDistancesKeepTheirEntryOrder) {
  CardController& card = StandingOn(12, 13);
  Frame();
  card.SetCard();
  // Exactly between cells 4 and 5.
  card.transform().SetPosition(
      (cells[3]->transform().position() + cells[4]->transform().position()) * 0.5f);
  card.OnTriggerEnter(ColliderOf(*cells[4]));
  card.OnTriggerEnter(ColliderOf(*cells[3]));
  card.CheckCard();
  EXPECT_EQ(card.sortedList[0].get(), cells[4]);
}

// The partner takes the new level and keeps its cells and its place in currentCards. The dragged
// card is hidden and leaves the list, and its cells get back both their free tag and their marker.
// No coins are taken because the dragged card was already placed.
TEST_F(PlacedCardTest, MergingTwoPlacedCardsIsFreeAndFreesTheDraggedOnesCells) {
  CardController& partner = StandingOn(12, 13);
  CardController& dragged = StandingOn(4, 5);
  Frame();
  const int coins = gm->coinCount;
  dragged.SetCard();
  dragged.OnTriggerEnter(ColliderOf(partner));
  ASSERT_TRUE(dragged.readyToMerge);
  dragged.CheckCard();
  EXPECT_EQ(partner.cardLevel, 2);
  EXPECT_FALSE(dragged.gameObject().activeSelf());
  EXPECT_EQ(gm->coinCount, coins);
  ASSERT_EQ(gm->currentCards.size(), 1u);
  EXPECT_EQ(gm->currentCards[0].get(), &partner.gameObject());
  for (int n : {4, 5}) {
    EXPECT_EQ(cells[n - 1]->tag(), "FreeCell") << n;
    EXPECT_TRUE(MarkerShown(*cells[n - 1])) << n;
  }
  for (int n : {12, 13}) EXPECT_EQ(cells[n - 1]->tag(), "FullCell") << n;
}

TEST_F(PlacedCardTest, AHandCardMergeCostsItsPriceAndNeedsTheCoinsAtTheDrop) {
  CardController& partner = StandingOn(12, 13);
  CardController& preview = Card({.type = 2, .placed = false});  // 20 per cell: 40
  partner.cardType = 2;
  Frame();
  gm->coinCount = 45;
  preview.moving = true;
  preview.OnTriggerEnter(ColliderOf(partner));
  preview.CheckCard();
  // Two cells at 20 each cost 40, so 45 coins leave 5.
  EXPECT_EQ(gm->coinCount, 5);
  EXPECT_EQ(partner.cardLevel, 2);
  EXPECT_FALSE(preview.gameObject().activeSelf());

  // With too few coins left the partner stops jiggling and the drop is judged by its cells.
  preview.gameObject().SetActive(true);
  // The first merge raised the partner to level 2; it must go back to 1 to match the preview
  // again.
  partner.cardLevel = 1;
  preview.moving = true;
  preview.OnTriggerEnter(ColliderOf(partner));
  // Touching the partner does not look at the coins: it jiggles with 5 coins against a price of
  // 40. The price is tested only in CheckCard, at the drop.
  ASSERT_TRUE(partner.isJiggling);
  preview.CheckCard();
  EXPECT_FALSE(partner.isJiggling);
  EXPECT_EQ(partner.cardLevel, 1);
  EXPECT_EQ(gm->coinCount, 5);
}

TEST_F(CardTest, ABuyableCellNeedsItsPrice) {
  GameObject& cellObj = *cells[2];
  BoxCollider* volume = cellObj.GetComponent<BoxCollider>();
  // The volume starts disabled, as on a cell still for sale, so finding it enabled at the end can
  // only come from the purchase.
  volume->SetEnabled(false);
  GridManager& grid = scene->CreateObject("Grid").AddComponent<GridManager>();
  grid.currentCellPrice = 50;
  CellOfGrid& sale = cellObj.AddComponent<CellOfGrid>();
  sale.gameManager = gm;
  sale.gridManager = &grid;
  sale.sellCanvas = &scene->CreateObject("Offer");
  sale.thisCollider = volume;
  // The price itself is enough: 49 of 50 coins changes nothing, while exactly 50 buys the cell and
  // leaves 0.
  gm->coinCount = 49;
  sale.BuyCellBtn();
  EXPECT_EQ(gm->coinCount, 49);
  EXPECT_TRUE(sale.sellCanvas->activeSelf());
  EXPECT_FALSE(volume->enabled());
  gm->coinCount = 50;
  sale.BuyCellBtn();
  EXPECT_EQ(gm->coinCount, 0);
  EXPECT_FALSE(sale.sellCanvas->activeSelf());
  EXPECT_TRUE(volume->enabled());
}

}  // namespace
