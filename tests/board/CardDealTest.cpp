#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BoardFixture.h"
#include "platform/ui/RectTransform.h"

namespace {

// A deal pool of hand cards that say which design they are by name.
class DealTest : public BoardFixture {
 protected:
  void Configure() override {
    for (int i = 0; i < 3; ++i) {
      GameObject& slot = scene->CreateObject("Slot");
      slot.transform().SetPosition({100.0f * i, 50, 0});
      cm->freePlaces.push_back(&slot);
    }
    cm->inGameCardsT = &scene->CreateObject("Hand");
    for (int i = 0; i < 8; ++i) {
      cm->totalCard1.push_back(HandCard(i));
      cm->totalCard2.push_back(HandCard(10 + i));
    }
    cm->totalCard3 = cm->totalCard4 = cm->totalCard5 = cm->totalCard2;
    cm->cardsCountInLevel = {2, 3, 4, 5};
  }

  Template HandCard(int index) {
    Ref<CardManager> cmRef = cm;
    Ref<GameManager> gmRef = gm;
    return Template("Hand" + std::to_string(index), [index, cmRef, gmRef](Scene& s) -> GameObject& {
      GameObject& g = s.CreateObject("Hand" + std::to_string(index));
      g.AddComponent<Button>();
      CardState& st = g.AddComponent<CardState>();
      st.totalCardIndex = index;
      st.cardManager = cmRef;
      st.gameManager = gmRef;
      return g;
    });
  }

  std::vector<std::string> HandNames() {
    std::vector<std::string> names;
    for (auto& c : cm->freeCards) names.push_back(c ? c->name() : "gone");
    return names;
  }
  static bool Locked(const Ref<GameObject>& card) {
    return !card->GetComponent<Button>()->interactable();
  }
};

TEST_F(DealTest, PoolFollowsTheLevelTableAndTakesEverythingPastItsEnd) {
  struct Case {
    int level;
    int count;
  } cases[] = {{2, 3}, {3, 4}, {4, 5}, {5, 8}, {40, 8}};
  Frame();  // the board controller takes its card list when it starts
  for (const Case& c : cases) {
    gm->currentLevel = c.level;
    cm->possibleCards.clear();
    cm->MakePossibleCards();
    EXPECT_EQ(cm->possibleCardCount, c.count) << c.level;
    EXPECT_EQ(static_cast<int>(cm->possibleCards.size()), c.count) << c.level;
  }
}

TEST_F(DealTest, LevelsUpToFourDealFromTheFirstList) {
  Frame();  // the board controller starts and takes its list
  ASSERT_EQ(cm->totalCards.size(), 8u);
  EXPECT_EQ(cm->totalCards[0].name, "Hand0");
}

TEST_F(DealTest, AHandShowsThreeDifferentEntriesInTheSlotsAndLeavesThePoolWhole) {
  Frame();
  cm->MakePossibleCards();  // level 3: four designs
  std::set<std::string> seen;
  for (int deal = 0; deal < 20; ++deal) {
    cm->ClearCards();
    cm->SpawnCards();
    ASSERT_EQ(cm->freeCards.size(), 3u);
    std::set<std::string> hand;
    for (int i = 0; i < 3; ++i) {
      hand.insert(cm->freeCards[i]->name());
      EXPECT_EQ(cm->freeCards[i]->transform().position(),
                cm->freePlaces[i]->transform().position());
      EXPECT_EQ(cm->freeCards[i]->transform().parent(), &cm->inGameCardsT->transform());
    }
    EXPECT_EQ(hand.size(), 3u);
    seen.insert(hand.begin(), hand.end());
    EXPECT_EQ(cm->possibleCards.size(), 4u);
  }
  // Every design of the pool turns up over a few deals, nothing from outside it.
  EXPECT_EQ(seen, (std::set<std::string>{"Hand0", "Hand1", "Hand2", "Hand3"}));
}

TEST_F(DealTest, RerollCostsFiveAndReplacesTheHand) {
  Frame();
  cm->MakePossibleCards();
  cm->SpawnCards();
  Ref<GameObject> old = cm->freeCards[0];
  old->SetActive(false);  // one of them was placed and is hidden
  gm->coinCount = 4;
  cm->RerollBtn();
  EXPECT_EQ(gm->coinCount, 4);
  EXPECT_EQ(cm->freeCards[0].get(), old.get());
  gm->coinCount = 5;
  cm->RerollBtn();
  EXPECT_EQ(gm->coinCount, 0);
  EXPECT_EQ(gm->coinCountText->text(), "0");
  ASSERT_EQ(cm->freeCards.size(), 3u);
  for (auto& c : cm->freeCards) EXPECT_TRUE(c->activeSelf());
  // The old hand goes 0.2 s later.
  Frame(0.1f);
  EXPECT_TRUE(old);
  Frame(0.15f);
  EXPECT_FALSE(old);
}

TEST_F(DealTest, TutorialHandsLockAllButTheirCard) {
  Frame();
  cm->SpawnCardsTut1();
  EXPECT_EQ(HandNames(), (std::vector<std::string>{"Hand0", "Hand0", "Hand1"}));
  EXPECT_TRUE(Locked(cm->freeCards[0]));
  EXPECT_FALSE(Locked(cm->freeCards[1]));
  EXPECT_TRUE(Locked(cm->freeCards[2]));
  EXPECT_EQ(cm->firstCardTut.get(), cm->freeCards[1].get());
  EXPECT_EQ(cm->secondCardTut.get(), cm->freeCards[2].get());
  cm->ClearCards();
  cm->SpawnCardsTut2();
  EXPECT_EQ(HandNames(), (std::vector<std::string>{"Hand2", "Hand0", "Hand1"}));
  EXPECT_TRUE(Locked(cm->freeCards[0]));
  EXPECT_FALSE(Locked(cm->freeCards[1]));
  EXPECT_TRUE(Locked(cm->freeCards[2]));
  cm->ClearCards();
  cm->SpawnCardsTut3();
  EXPECT_EQ(HandNames(), (std::vector<std::string>{"Hand3", "Hand1", "Hand4"}));
  for (auto& c : cm->freeCards) EXPECT_FALSE(Locked(c));
}

TEST_F(DealTest, NewCardNextLevel) {
  struct Case {
    int level, possible;
    bool expected;
  } cases[] = {
      {1, 0, true},   // the tutorial's pool is empty; level 2 deals 3
      {2, 3, true},   // 3 -> 4
      {3, 5, false},  // level 4 deals 5 like now
      {4, 5, true},   // past the table: 28 designs assumed
      {4, 28, false},
  };
  for (const Case& c : cases) {
    gm->currentLevel = c.level;
    cm->possibleCardCount = c.possible;
    EXPECT_EQ(cm->ThereIsNewCardInNextLevel(), c.expected) << c.level << " " << c.possible;
  }
  cm->cardsCountInLevel = {2, 0};
  gm->currentLevel = 1;
  cm->possibleCardCount = 0;
  EXPECT_FALSE(cm->ThereIsNewCardInNextLevel());
}

class DealLevelFiveTest : public DealTest {
 protected:
  void SetUp() override {
    level = 5;
    DealTest::SetUp();
  }
};

TEST_F(DealLevelFiveTest, LaterLevelsPickOneOfTheFiveLists) {
  // Each list says which it is by its names: list k holds Hand(10k)...Hand(10k+7).
  std::vector<Template>* lists[] = {&cm->totalCard1, &cm->totalCard2, &cm->totalCard3,
                                    &cm->totalCard4, &cm->totalCard5};
  for (int k = 0; k < 5; ++k) {
    lists[k]->clear();
    for (int i = 0; i < 8; ++i) lists[k]->push_back(HandCard(10 * k + i));
  }
  // Every level from five on draws its list again; over many draws each of the five is taken
  // about as often as the others (a fifth each: 100 of 500, give or take 9).
  int picked[5] = {};
  constexpr int kDraws = 500;
  for (int n = 0; n < kDraws; ++n) {
    cm->Start();
    ASSERT_EQ(cm->totalCards.size(), 8u);
    const int k = std::stoi(cm->totalCards[0].name.substr(4)) / 10;
    ASSERT_TRUE(k >= 0 && k < 5) << cm->totalCards[0].name;
    ++picked[k];
  }
  for (int k = 0; k < 5; ++k) {
    EXPECT_GT(picked[k], 60) << "list " << k + 1 << " is taken too rarely";
    EXPECT_LT(picked[k], 140) << "list " << k + 1 << " is taken too often";
  }
}

}  // namespace
