#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "enemies/FormationManager.h"
#include "platform/core/Random.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Text.h"
#include "support/BattleFixture.h"
#include "support/EnemyKit.h"

namespace {

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  return Vector3::Distance(a, b) < eps;
}

class FormationTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    gm->gameIsRunning = true;
    GameObject& f = Make("FormationManager");
    volume = &f.AddComponent<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 8;
    volume->SetEnabled(false);
    formation = &f.AddComponent<FormationManager>();
    formation->thisCollider = volume;
    formation->gameManager = gm;
    gm->formationManager = formation;
  }

  // An enemy standing at its own slot, listed among the living.
  EnemyController& Enemy(Vector3 at) {
    GameObject& slot = Make("Slot", at);
    slot.transform().SetEulerAngles({0, 180, 0});
    EnemyController& e = EnemyKit::Build(*scene, at, &slot.transform());
    e.formationManager = formation;
    e.gameManager = gm;
    gm->currentEnemies.emplace_back(e.gameObject());
    return e;
  }
  void Soldiers(int n) {
    for (int i = 0; i < n; ++i) gm->currentSoldiers.emplace_back(Make("Soldier"));
  }
  bool Member(const EnemyController& e) const { return formation->IsMember(&e.gameObject()); }
  static bool Called(const EnemyController& e) {
    return e.formedOnce && e.sensor && e.sensor->gameObject().activeSelf();
  }

  SphereCollider* volume = nullptr;
  FormationManager* formation = nullptr;
};

TEST_F(FormationTest, RingPointsAreEvenlySpacedFromPlusXTowardsPlusZ) {
  const Vector3 c{10, 1, 20};
  const std::vector<Vector3> points = FormationManager::RingPoints(c, 5, 4);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_TRUE(Near(points[0], {15, 1, 20}));
  EXPECT_TRUE(Near(points[1], {10, 1, 25}));
  EXPECT_TRUE(Near(points[2], {5, 1, 20}));
  EXPECT_TRUE(Near(points[3], {10, 1, 15}));
  for (const Vector3& p : FormationManager::RingPoints(c, 5, 7))
    EXPECT_NEAR(Vector3::Distance(p, c), 5, 1e-4f);
}

TEST_F(FormationTest, NearestPointPrefersTheLowerIndexOnATie) {
  const std::vector<Vector3> points{{0, 0, 5}, {5, 0, 0}, {0, 0, 5}, {-5, 0, 0}};
  EXPECT_EQ(FormationManager::NearestPoint(points, {0, 0, 0}), 0);
  EXPECT_EQ(FormationManager::NearestPoint(points, {0, 0, 4}), 0);
  EXPECT_EQ(FormationManager::NearestPoint(points, {-4, 0, 0}), 3);
  EXPECT_EQ(FormationManager::NearestPoint({}, {0, 0, 0}), -1);
}

TEST_F(FormationTest, ShuffleGivesEveryOrderAlike) {
  // A forward Fisher-Yates over 3 elements makes all 6 orders equally likely; the common
  // mistake of drawing j from the whole list does not.
  std::map<std::array<int, 3>, int> seen;
  for (int n = 0; n < 6000; ++n) {
    std::vector<int> v{0, 1, 2};
    FormationManager::Shuffle(v);
    ++seen[{v[0], v[1], v[2]}];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) {
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
  // Uniform is not enough: a backward shuffle is uniform too, yet it spends the draws in
  // another order, and a recorded game replays only if each draw lands where it did. Forward,
  // the first draw picks who is called first, the second who comes next among the rest.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Random::Engine().Seed(seed);
    const int first = Random::Range(0, 10);
    const int second = Random::Range(1, 10);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::swap(expected[0], expected[first]);
    std::swap(expected[1], expected[second]);
    Random::Engine().Seed(seed);
    std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    FormationManager::Shuffle(v);
    EXPECT_EQ(v[0], expected[0]) << "seed " << seed;
    EXPECT_EQ(v[1], expected[1]) << "seed " << seed;
  }
}

TEST_F(FormationTest, FewerThanTenLivingAllJoinAndTakeDistinctNearestPoints) {
  // None stands inside the volume, so the whole small army joins from the roster. Ring points
  // around (0, 1, 20) with radius 5: p0 (5, 1, 20), p1 (0, 1, 25), p2 (-5, 1, 20), p3 (0, 1, 15).
  EnemyController& a = Enemy({0, 1, 40});    // p1
  EnemyController& b = Enemy({0, 1, 30});    // p1 is taken: p0 and p2 tie, p0 wins
  EnemyController& c = Enemy({-20, 1, 20});  // p2
  EnemyController& d = Enemy({20, 1, 20});   // only p3 is left
  Soldiers(2);
  Step();
  const Vector3 center{0, 1, 20};
  formation->StartCoroutine(formation->ArrangeCircle(center));
  EXPECT_TRUE(volume->enabled());
  EXPECT_TRUE(Near(formation->transform().position(), center));
  StepFor(0.12f);
  EXPECT_FALSE(volume->enabled());
  ASSERT_EQ(formation->formEnemies.size(), 4u);
  EXPECT_TRUE(Near(a.formedPoint, {0, 1, 25}));
  EXPECT_TRUE(Near(b.formedPoint, {5, 1, 20}));
  EXPECT_TRUE(Near(c.formedPoint, {-5, 1, 20}));
  EXPECT_TRUE(Near(d.formedPoint, {0, 1, 15}));

  // Three seconds after the points were handed out, one enemy per soldier is called.
  StepFor(2.9f);
  EXPECT_EQ(formation->formEnemies.size(), 4u);
  StepFor(0.15f);
  EXPECT_EQ(formation->formEnemies.size(), 2u);
  int called = 0;
  for (EnemyController* e : {&a, &b, &c, &d}) {
    called += Called(*e);
    EXPECT_NE(Member(*e), Called(*e));
  }
  EXPECT_EQ(called, 2);
  EXPECT_EQ(formation->freeFormedPoints.size(), 2u);
  EXPECT_FALSE(formation->rearranging);
}

TEST_F(FormationTest, TheVolumeGathersAndTheRosterAddsUpToTenMore) {
  // Twelve far enemies first in the roster, then three standing at the landing spot.
  std::vector<EnemyController*> far, near;
  for (int i = 0; i < 12; ++i) far.push_back(&Enemy({-33.0f + 6.0f * i, 1, 80}));
  for (int i = 0; i < 3; ++i) near.push_back(&Enemy({-2.0f + 2.0f * i, 1, 20}));
  Soldiers(1);
  Step();
  formation->StartCoroutine(formation->ArrangeCircle({0, 1, 20}));
  StepFor(0.5f);
  ASSERT_EQ(formation->formEnemies.size(), 13u);
  for (EnemyController* e : near) EXPECT_TRUE(Member(*e));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Member(*far[i])) << i;
  EXPECT_FALSE(Member(*far[10]));
  EXPECT_FALSE(Member(*far[11]));
  // The gathered ones come first, in ring order.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(std::find_if(formation->formEnemies.begin(), formation->formEnemies.begin() + 3,
                             [&](const Ref<GameObject>& m) {
                               return m.get() == &near[i]->gameObject();
                             }) != formation->formEnemies.begin() + 3);
  // One soldier on the field: one enemy is called.
  StepFor(3.0f);
  EXPECT_EQ(formation->formEnemies.size(), 12u);
}

TEST_F(FormationTest, CallingTakesTheHeadAndRefillsOnlyWhenTheReserveCanHelp) {
  struct Case {
    const char* name;
    int ring;
    int hidden;
    bool refill;
  };
  const Case cases[] = {
      {"no reserve", 3, 0, false},
      {"reserve and a small ring", 3, 2, true},
      {"reserve but a full ring", 11, 2, false},
      {"empty ring, no reserve", 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    std::vector<EnemyController*> ring;
    for (int i = 0; i < k.ring; ++i) {
      ring.push_back(&Enemy({2.0f * i, 1, 40}));
      formation->formEnemies.emplace_back(ring.back()->gameObject());
    }
    gm->hiddenEnemiesCount = k.hidden;
    Step();
    formation->CallAnEnemy();
    if (k.ring > 0) {
      EXPECT_TRUE(Called(*ring[0]));
      EXPECT_FALSE(Member(*ring[0]));
      EXPECT_EQ(formation->formEnemies.size(), static_cast<size_t>(k.ring - 1));
    }
    EXPECT_EQ(formation->rearranging, k.refill);
    TearDown();
  }
}

TEST_F(FormationTest, WhileRefillingDeathsCallNobody) {
  EnemyController& e = Enemy({0, 1, 40});
  formation->formEnemies.emplace_back(e.gameObject());
  formation->rearranging = true;
  Step();
  formation->CallAnEnemy();
  EXPECT_FALSE(Called(e));
  EXPECT_TRUE(Member(e));
}

TEST_F(FormationTest, RefillReformsLivingUncalledEnemiesThenSummonsTheReserve) {
  // A level design: one formation with four slots. Two enemies stand in the ring already, one
  // was called and is fighting, one stands at its slot; one slot is free (its enemy died).
  GameObject& design = Make("Formation");
  std::vector<GameObject*> slots;
  for (int i = 0; i < 4; ++i) {
    slots.push_back(&Make("Slot", {4.0f * i, 0, 60}, &design.transform()));
    slots.back()->transform().SetEulerAngles({0, 180, 0});
  }
  gm->formations = {&design};
  gm->allEnemies = {EnemyKit::Recipe("Reserve")};
  GameObject& place = Make("NewEnemyPlace", {0, 1, 90});
  gm->newEnemyPlace = &place;
  auto atSlot = [&](int i) -> EnemyController& {
    EnemyController& e =
        EnemyKit::Build(*scene, slots[i]->transform().position(), &slots[i]->transform());
    gm->currentEnemies.emplace_back(e.gameObject());
    return e;
  };
  EnemyController& inRing = atSlot(0);
  EnemyController& fighting = atSlot(1);
  EnemyController& waiting = atSlot(2);
  formation->formEnemies = {&inRing.gameObject()};
  fighting.formedOnce = true;
  formation->currentCenter = {0, 1, 20};
  formation->freeFormedPoints = {{5, 1, 20}, {-5, 1, 20}, {0, 1, 25}};
  gm->hiddenEnemiesCount = 5;
  gm->enemyNumber = 4;
  Soldiers(2);
  Step();

  formation->StartCoroutine(formation->RearrangeTheCircle());
  EXPECT_TRUE(formation->rearranging);
  // The waiting enemy takes the oldest free point; the called one is passed over.
  EXPECT_TRUE(Member(waiting));
  EXPECT_FALSE(Member(fighting));
  EXPECT_TRUE(Near(waiting.formedPoint, {5, 1, 20}));
  StepFor(0.2f);
  // Two points were left, and there is one free slot: one reserve enemy comes in.
  EXPECT_EQ(gm->hiddenEnemiesCount, 4);
  ASSERT_EQ(gm->currentEnemies.size(), 4u);
  GameObject* newcomer = gm->currentEnemies.back().get();
  EXPECT_EQ(newcomer->name(), "Enemy4");
  EXPECT_EQ(gm->enemyNumber, 5);
  EXPECT_EQ(newcomer->transform().parent(), &slots[3]->transform());
  EXPECT_TRUE(formation->IsMember(newcomer));
  EXPECT_TRUE(Near(newcomer->GetComponent<EnemyController>()->formedPoint, {-5, 1, 20}));
  EXPECT_EQ(formation->freeFormedPoints.size(), 1u);
  // It came onto the field at the reserve's place, not at its slot.
  EXPECT_GT(newcomer->transform().position().z, 80.0f);

  // Three seconds after the last addition: ring members go out in joining order, one per soldier.
  StepFor(2.7f);
  EXPECT_TRUE(formation->rearranging);
  StepFor(0.2f);
  EXPECT_FALSE(formation->rearranging);
  EXPECT_TRUE(Called(inRing));
  EXPECT_TRUE(Called(waiting));
  EXPECT_FALSE(Called(*newcomer->GetComponent<EnemyController>()));
}

// ---- the match's side of the enemy roster

class EnemyRosterTest : public FormationTest {
 protected:
  void SetUp() override {
    FormationTest::SetUp();
    design = &Make("Formation");
    design->SetActive(false);
    for (int i = 0; i < 4; ++i) {
      GameObject& slot = Make("Slot", {5.0f * i, 0, 60}, &design->transform());
      slot.transform().SetEulerAngles({0, 180, 0});
    }
    gm->formations = {design};
    gm->enemiesneedInLevel = {7};
    gm->allEnemies = {EnemyKit::Recipe("Red", 4), EnemyKit::Recipe("DarkRed", 6)};
    gm->enemyCountText = &Make("Count").AddComponent<Text>();
  }
  GameObject* design = nullptr;
};

TEST_F(EnemyRosterTest, FormTheEnemyFillsEverySlotOnePerFrameAndCountsTheReserve) {
  gm->StartCoroutine(gm->FormTheEnemy());
  // The scene's seed draws two different templates, so the alternation shows.
  ASSERT_NE(gm->thisLevelEnemyType1, gm->thisLevelEnemyType2);
  EXPECT_TRUE(design->activeSelf());
  EXPECT_EQ(gm->hiddenEnemiesCount, 3);
  EXPECT_EQ(gm->totalEnemiesCount, 7);
  EXPECT_EQ(gm->enemyCountText->text(), "7");
  EXPECT_EQ(gm->currentEnemies.size(), 1u);
  Step();
  EXPECT_EQ(gm->currentEnemies.size(), 2u);
  Step(3);
  ASSERT_EQ(gm->currentEnemies.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    GameObject& e = *gm->currentEnemies[i];
    Transform& slot = *design->transform().GetChild(i);
    EXPECT_EQ(e.name(), "Enemy" + std::to_string(i + 1));
    EXPECT_EQ(e.transform().parent(), &slot);
    EXPECT_TRUE(Near(e.transform().position(), slot.position()));
    EXPECT_LT(Quaternion::Angle(e.transform().rotation(), Quaternion::Euler(0, 180, 0)), 0.1f);
    // The two templates of the level alternate, starting with the first.
    const int type = i % 2 == 0 ? gm->thisLevelEnemyType1 : gm->thisLevelEnemyType2;
    EXPECT_EQ(e.GetComponent<EnemyController>()->moveSpeed1, type == 0 ? 4 : 6);
  }
  EXPECT_EQ(gm->enemyNumber, 5);
}

TEST_F(EnemyRosterTest, SummonNewEnemyNeedsAFreeSlot) {
  gm->StartCoroutine(gm->FormTheEnemy());
  Step(5);
  formation->freeFormedPoints = {{1, 1, 20}};
  gm->SummonNewEnemy({0, 1, 20});
  EXPECT_EQ(gm->hiddenEnemiesCount, 3);
  EXPECT_EQ(gm->currentEnemies.size(), 4u);
  EXPECT_TRUE(formation->formEnemies.empty());
  // A dying enemy leaves its slot, which frees it for the reserve.
  gm->currentEnemies[2]->transform().SetParent(nullptr, true);
  gm->SummonNewEnemy({0, 1, 20});
  EXPECT_EQ(gm->hiddenEnemiesCount, 2);
  EXPECT_EQ(gm->currentEnemies.back()->transform().parent(), design->transform().GetChild(2));
}

TEST_F(EnemyRosterTest, BookingADeathCountsCallsAndWinsAtTheLast) {
  gm->StartCoroutine(gm->FormTheEnemy());
  Step(5);
  gm->hiddenEnemiesCount = 0;
  gm->totalEnemiesCount = 2;
  EnemyController& head = *gm->currentEnemies[0]->GetComponent<EnemyController>();
  formation->formEnemies = {&head.gameObject()};
  GameObject* dead = gm->currentEnemies[3].get();

  // Kills whose source does not ask for it only count.
  gm->CheckEnemiesOnGround(dead, false);
  EXPECT_EQ(gm->currentEnemies.size(), 3u);
  EXPECT_EQ(gm->totalEnemiesCount, 1);
  EXPECT_EQ(gm->enemyCountText->text(), "1");
  EXPECT_FALSE(Called(head));

  GameObject* last = gm->currentEnemies[2].get();
  gm->CheckEnemiesOnGround(last, true);
  EXPECT_TRUE(Called(head));
  EXPECT_EQ(gm->totalEnemiesCount, 0);
  EXPECT_EQ(gm->enemyCountText->text(), "0");
  EXPECT_FALSE(gm->gameIsRunning);
  EXPECT_TRUE(gm->IsInvoking("WinDelay"));

  // Once the level is decided nothing more is booked.
  gm->CheckEnemiesOnGround(gm->currentEnemies[1].get(), true);
  EXPECT_EQ(gm->currentEnemies.size(), 2u);
  EXPECT_EQ(gm->totalEnemiesCount, 0);
}

TEST_F(EnemyRosterTest, TheLevelIsWonOnlyAfterTheReserveIsKilledToo) {
  gm->StartCoroutine(gm->FormTheEnemy());
  Step(5);
  Soldiers(1);
  formation->currentCenter = {0, 1, 20};
  formation->freeFormedPoints = {{5, 1, 20}, {-5, 1, 20}, {0, 1, 25}, {0, 1, 15}};
  // Every enemy on the field has been called and dies; each death refills from the reserve.
  int kills = 0;
  while (gm->gameIsRunning && kills < 20) {
    if (gm->currentEnemies.empty()) {
      Step();
      continue;
    }
    GameObject* e = gm->currentEnemies.front().get();
    e->GetComponent<EnemyController>()->formedOnce = true;
    std::erase_if(formation->formEnemies, [e](const Ref<GameObject>& m) { return m.get() == e; });
    e->transform().SetParent(nullptr, true);
    gm->CheckEnemiesOnGround(e, true);
    ++kills;
    StepFor(3.2f);
  }
  EXPECT_EQ(kills, 7);
  EXPECT_EQ(gm->hiddenEnemiesCount, 0);
  EXPECT_FALSE(gm->gameIsRunning);
}

}  // namespace
