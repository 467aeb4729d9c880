#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "army/SoldierController.h"
#include "enemies/EnemyController.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "launch/CatapultController.h"
#include "match/BattleCensus.h"
#include "match/HordeRules.h"
#include "match/HordeStart.h"
#include "platform/physics/Rigidbody.h"

namespace {

// The endless horde, played from the menu's button the way a player reaches it.
class HordeScenario : public GameSceneHarness {
 protected:
  const HordeRules& rules() { return data().horde; }
  GameObject* HordeButton() {
    Transform* t = gm().menuCanvas->transform().Find("HomePage/HordeButton");
    return t ? &t->gameObject() : nullptr;
  }
  // Opens the horde from the menu of a store at `level` and lets the first wave form.
  void StartHorde(int level) {
    StartAt(level);
    Tap(Find("HordeButton"));
    Seconds(2.0f);
    ASSERT_TRUE(gm().horde);
    ASSERT_TRUE(gm().gameIsRunning);
  }
  // Whether a foot soldier of the wave has its kind's health at level 11, times the design's
  // strength and the horde's growth for `wave`.
  bool HealthOfWave(GameObject& enemy, int wave) {
    const float health = enemy.GetComponent<HealthControllerEnemy>()->maxHealth;
    const float factor = data().reduceHealthFactor * data().levels[10].enemyHealth *
                         rules().enemyHealth *
                         (1 + rules().healthPerWave * static_cast<float>(wave - 1));
    for (int kind : {gm().thisLevelEnemyType1, gm().thisLevelEnemyType2}) {
      const float expected = (data().enemyKinds[kind].health + 80 * 11 - 240) * factor;
      if (std::abs(health - expected) <= expected * 1e-5f) return true;
    }
    ADD_FAILURE() << "health " << health << " is not of wave " << wave;
    return false;
  }
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) Frame();
    return done();
  }
  // Places the first card of the list on the middle of the board, goes to battle and throws.
  void Launch() {
    cm().possibleCards = {cm().totalCard1[0]};
    Tap(Find("RerollButton"));
    ASSERT_NE(HandCardOf(0), nullptr);
    DragHandCard(*HandCardOf(0), CellPoint(13));
    ASSERT_NE(PlacedOn(13), nullptr);
    Tap(Find("BattleButton"));
    CatapultController& catapult = *gm().catapultController;
    ASSERT_TRUE(Until([&] { return !catapult.threw && gm().bucketNeedCount == 0; }, 15))
        << "the bucket never got ready";
    Seconds(1.5f);
    const Vector2 from{360, 640};
    script.Press(from);
    for (int i = 1; i <= 10; ++i) script.MoveTo(from + Vector2(0, -300) * (i / 10.0f));
    script.Wait(40).Release();
    RunScript();
    ASSERT_TRUE(Until([&] { return catapult.threw; }, 3)) << "the catapult never threw";
    // The arm lets go on its way up.
    Seconds(0.5f);
  }
  int FormationSlots() { return gm().formations[gm().shadowLevel - 1]->transform().childCount(); }
  // Every living enemy struck down the way a soldier's blow does it, then the next wave forms.
  void ClearWave() {
    const std::vector<Ref<GameObject>> enemies = gm().currentEnemies;
    ASSERT_FALSE(enemies.empty());
    for (const Ref<GameObject>& e : enemies) {
      if (!e) continue;
      HealthControllerEnemy& health = *e->GetComponent<HealthControllerEnemy>();
      health.ReduceHealth(health.currentHealth + 1, nullptr, false, true);
    }
    Frame();
    Seconds(3.0f);
  }
  // The launch's last soldier falls: the camera rig's return ends it.
  void LoseALaunch() {
    gm().CheckRemainSoldiers(nullptr);
    Seconds(4.0f);
  }
  // Every campaign key the horde must leave as it found it.
  std::vector<int> CampaignKeys() {
    std::vector<int> keys;
    for (const char* key : {"currentLevel", "moneyCount", "gemCount", "lostCount", "skillLevel",
                            "checkReward", "newCard"})
      keys.push_back(store->GetInt(key, -7));
    for (size_t i = 0; i < data().unitTypes.size(); ++i)
      keys.push_back(store->GetInt("upgradeLevels" + std::to_string(i), -7));
    return keys;
  }
};

TEST_F(HordeScenario, TheMenuOffersTheHordeOnlyOnceLevelTenIsWon) {
  StartAt(10);
  EXPECT_EQ(HordeButton(), nullptr);
  // Even called, the run does not start before its level.
  gm().HordeBtn();
  EXPECT_FALSE(gm().horde);
  EXPECT_FALSE(gm().gameIsRunning);

  store->SetInt("hordeBest", 4);
  StartAt(11);
  ASSERT_NE(HordeButton(), nullptr);
  EXPECT_EQ(Find("HordeBest").GetComponent<Text>()->text(), "BEST WAVE 4");
}

TEST_F(HordeScenario, AClearedWaveBringsABiggerOneAndRefillsTheLaunches) {
  StartHorde(11);
  const int cars = static_cast<int>(data().levels[10].vehicles.size());
  EXPECT_EQ(FormationSlots(), rules().firstEnemies);
  EXPECT_EQ(gm().totalEnemiesCount, rules().firstEnemies + cars);
  EXPECT_EQ(gm().coinCount, rules().coins);
  EXPECT_EQ(gm().waveText->text(), "3/3");
  EXPECT_TRUE(HealthOfWave(*gm().currentEnemies.back(), 1));
  // A launch lost against the first wave uses one of its three.
  LoseALaunch();
  ASSERT_TRUE(gm().gameIsRunning);
  EXPECT_EQ(gm().waveNumber, 2);

  const int coins = gm().coinCount;
  ClearWave();
  EXPECT_TRUE(gm().gameIsRunning);
  EXPECT_FALSE(gm().winPanel->activeSelf());
  EXPECT_EQ(gm().hordeWave, 2);
  EXPECT_EQ(gm().levelText->text(), "Wave\n2");
  EXPECT_EQ(store->GetInt("hordeBest"), 1);
  EXPECT_EQ(gm().waveNumber, 1);
  EXPECT_EQ(gm().waveText->text(), "3/3");
  EXPECT_GE(gm().coinCount, coins + rules().waveCoins);
  const int second = rules().firstEnemies + rules().enemiesPerWave;
  EXPECT_EQ(FormationSlots(), second);
  EXPECT_EQ(gm().totalEnemiesCount, second + cars);
  EXPECT_EQ(static_cast<int>(gm().currentEnemies.size()), second + cars);
  // The second wave is tougher than the first.
  EXPECT_TRUE(HealthOfWave(*gm().currentEnemies.back(), 2));
  // Its first lost launch is counted from its own three, not the run's.
  LoseALaunch();
  EXPECT_EQ(gm().waveText->text(), "2/3");
}

TEST_F(HordeScenario, EveryThrownSoldierFliesWithItsSquadAndTheWholeHordeChargesThem) {
  StartHorde(11);
  Seconds(1.0f);
  ASSERT_GT(rules().squad, 1);
  Launch();
  const int cells = PlacedOn(13)->neededCells;
  // Each weapon of the card armed a soldier in the bucket, and each of those flies with the
  // rest of its squad: armed as it is, thrown with it.
  ASSERT_EQ(static_cast<int>(gm().currentSoldiers.size()), cells * rules().squad);
  const int type = PlacedOn(13)->cardType;
  for (const Ref<GameObject>& s : gm().currentSoldiers) {
    ASSERT_TRUE(s);
    const SoldierController& soldier = *s->GetComponent<SoldierController>();
    EXPECT_EQ(soldier.armyType, type);
    EXPECT_EQ(soldier.armyLevel, 1);
    EXPECT_FALSE(soldier.rb->isKinematic) << s->name() << " was left in the bucket";
  }
  // Down on the field, every one of them stands and fights.
  ASSERT_TRUE(Until([&] { return BattleCensus::Take(gm()).soldiers == cells * rules().squad; }, 8))
      << BattleCensus::Take(gm()).soldiers << " landed";
  // No ring is formed: the army runs at the launch, at most kMostAttackers to a soldier, and
  // those without room wait where they stand.
  Seconds(3.0f);
  const BattleCensus census = BattleCensus::Take(gm());
  const int room = census.soldiers * FormationManager::kMostAttackers;
  const int footEnemies = census.enemies - static_cast<int>(data().levels[10].vehicles.size());
  EXPECT_EQ(census.enemiesEngaged, std::min(room, footEnemies));
  EXPECT_TRUE(gm().formationManager->formEnemies.empty());
  for (const Ref<GameObject>& s : gm().currentSoldiers) {
    if (!s || !s->CompareTag("Soldier")) continue;
    int attackers = 0;
    for (const Ref<GameObject>& e : gm().currentEnemies)
      if (e && e->CompareTag("Enemy"))
        if (auto* enemy = e->GetComponent<EnemyController>();
            enemy && enemy->attackTarget.get() == &s->transform())
          ++attackers;
    EXPECT_LE(attackers, FormationManager::kMostAttackers) << s->name();
  }
  ASSERT_TRUE(Until([&] { return BattleCensus::Take(gm()).enemiesInReach > 0; }, 10))
      << "the charge never reached the soldiers";
  EXPECT_TRUE(Until([&] { return BattleCensus::Take(gm()).soldiersInReach > 0; }, 5))
      << "no soldier ever struck back";
}

TEST_F(HordeScenario, LeavingAtAWaveBoundaryKeepsTheBestAndTouchesNoCampaignKey) {
  StartAt(11);
  store->SetInt("moneyCount", 500);
  store->SetInt("gemCount", 30);
  store->Save();
  const std::vector<int> before = CampaignKeys();
  engine->LoadScene(1);
  Frame();
  Tap(Find("HordeButton"));
  Seconds(2.0f);
  ClearWave();
  ClearWave();
  ASSERT_EQ(gm().hordeWave, 3);
  // The third wave brings the design's cars twice, the second round behind the first.
  const int cars = static_cast<int>(data().levels[10].vehicles.size());
  ASSERT_EQ(rules().CarRoundsOfWave(3), 2);
  EXPECT_EQ(gm().totalEnemiesCount, rules().EnemiesOfWave(3) + 2 * cars);
  Tap(Find("HomeButton"));
  Frames(2);
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("hordeBest"), 2);
  EXPECT_EQ(CampaignKeys(), before);
  EXPECT_FALSE(gm().horde);
  EXPECT_EQ(Find("HordeBest").GetComponent<Text>()->text(), "BEST WAVE 2");
}

// A developer's run from a chosen wave (legion --horde-wave): through the menu's button as the
// bot plays it, it starts at that wave as the waves before would have left it, plays on, and
// keeps nothing when it ends.
TEST_F(HordeScenario, ARunFromAChosenWaveStartsThereAndStoresNothing) {
  struct CheckWave {
    explicit CheckWave(int wave) { HordeStart::SetCheckWave(wave); }
    ~CheckWave() { HordeStart::SetCheckWave(0); }
  } from(3);
  store->SetInt("hordeBest", 1);
  store->SetInt("moneyCount", 500);
  store->SetInt("gemCount", 30);
  StartAt(11);
  const std::vector<int> before = CampaignKeys();
  Tap(Find("HordeButton"));
  Seconds(3.0f);
  ASSERT_TRUE(gm().horde);
  EXPECT_TRUE(gm().hordeCheck);
  EXPECT_EQ(gm().hordeWave, 3);
  EXPECT_EQ(gm().levelText->text(), "Wave\n3");
  // The third wave's army, with the design's cars twice, and the coins of two cleared waves.
  const int cars = static_cast<int>(data().levels[10].vehicles.size());
  EXPECT_EQ(FormationSlots(), std::min(rules().EnemiesOfWave(3), rules().onField));
  EXPECT_EQ(gm().totalEnemiesCount, rules().EnemiesOfWave(3) + 2 * cars);
  EXPECT_EQ(gm().coinCount, rules().coins + 2 * rules().waveCoins);
  EXPECT_EQ(gm().waveText->text(), "3/3");
  ASSERT_FALSE(gm().currentEnemies.empty());
  // As tough as the third wave of a run from the first.
  EXPECT_TRUE(HealthOfWave(*gm().currentEnemies.back(), 3));

  // It plays on: the wave cleared brings the fourth, but the best stays what it was.
  ClearWave();
  EXPECT_EQ(gm().hordeWave, 4);
  EXPECT_TRUE(gm().gameIsRunning);
  for (int launch = 0; launch < rules().launches; ++launch) LoseALaunch();
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  EXPECT_EQ(gm().rewardGemTextLose->text(), "0");
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("hordeBest"), 1);
  EXPECT_EQ(CampaignKeys(), before);
}

// A run's end pays gems only for the waves it cleared past the best it started from.
struct LostRun {
  int bestBefore;
  int gems;
  int bestAfter;
};

class HordeLoss : public HordeScenario, public ::testing::WithParamInterface<LostRun> {};

TEST_P(HordeLoss, TheLastFailedLaunchEndsTheRunWithItsReward) {
  const LostRun& run = GetParam();
  store->SetInt("hordeBest", run.bestBefore);
  store->SetInt("gemCount", 30);
  store->SetInt("moneyCount", 500);
  StartHorde(12);
  ClearWave();
  for (int launch = 0; launch < rules().launches; ++launch) LoseALaunch();
  EXPECT_FALSE(gm().gameIsRunning);
  ASSERT_TRUE(gm().losePanel->activeInHierarchy());
  EXPECT_EQ(gm().rewardGemTextLose->text(), std::to_string(run.gems));
  EXPECT_EQ(gm().rewardMoneyTextLose->text(), "0");
  store->DiscardUnsaved();
  EXPECT_EQ(store->GetInt("gemCount"), 30 + run.gems);
  EXPECT_EQ(store->GetInt("moneyCount"), 500);
  EXPECT_EQ(store->GetInt("hordeBest"), run.bestAfter);
  EXPECT_EQ(store->GetInt("currentLevel"), 12);
  EXPECT_EQ(store->GetInt("lostCount", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Rewards, HordeLoss,
                         ::testing::Values(LostRun{0, 10, 1}, LostRun{5, 0, 5}));

}  // namespace
