#include <string>

#include "enemies/BaseSiege.h"
#include "enemies/EnemyController.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "enemies/PlayerBase.h"
#include "enemies/PropController.h"
#include "enemies/VehicleSquad.h"
#include "platform/ui/Text.h"
#include "scene/GameSceneHarness.h"

namespace {

// The real game scene on the designs that field cars and a base.
class VehicleScenario : public GameSceneHarness {
 protected:
  void Play(int level) {
    StartAt(level);
    Tap(Find("PlayButton"));
    Seconds(1.0f);
  }
  const GameData::LevelDesign& Design(int level) { return data().levels[level - 1]; }
  VehicleSquad& Squad() { return *gm().vehicleSquad; }
  static int FirstDesignWithABase(const GameData& d) {
    for (size_t i = 0; i < d.levels.size(); ++i)
      if (d.levels[i].hasBase) return static_cast<int>(i) + 1;
    return 0;
  }
};

TEST_F(VehicleScenario, CarsStandAheadOfTheFormationAndCountLikeFootSoldiers) {
  const int level = 10;
  Play(level);
  const auto& places = Design(level).vehicles;
  ASSERT_GE(places.size(), 2u);
  ASSERT_EQ(Squad().vehicles().size(), places.size());
  const int total = data().levels[level - 1].enemiesNeeded + static_cast<int>(places.size());
  EXPECT_EQ(gm().totalEnemiesCount, total);
  EXPECT_EQ(gm().enemyCountText->text(), std::to_string(total));
  for (size_t i = 0; i < places.size(); ++i) {
    GameObject& car = *Squad().vehicles()[i];
    EXPECT_EQ(car.tag(), "Enemy");
    // Placed at its spot, it has set out on its patrol from there.
    const auto patrol = data().vehicles.PatrolPoints(places[i], data().board.center);
    const auto& points = car.GetComponent<HummerControllerEnemy>()->points;
    ASSERT_EQ(points.size(), patrol.size());
    for (size_t k = 0; k < patrol.size(); ++k)
      EXPECT_LT(Vector3::Distance(points[k]->position(), patrol[k]), 1e-3f);
    EXPECT_LT(Vector3::Distance(car.transform().position(), places[i]),
              data().vehicles.vehicle.patrolRadius);
    bool living = false;
    for (const auto& e : gm().currentEnemies) living = living || e.get() == &car;
    EXPECT_TRUE(living);
  }
  // A destroyed car pays its coins at the design's rate and counts as a kill on the label.
  const int coins = gm().coinCount;
  const float pay = static_cast<float>(data().vehicles.vehicle.coins) * Design(level).killCoins;
  GameObject& car = *Squad().vehicles()[0];
  car.GetComponent<HealthControllerEnemy>()->ReduceHealth(1e6f, nullptr, true, true);
  EXPECT_EQ(gm().coinCount, coins + static_cast<int>(pay));
  EXPECT_EQ(gm().enemyCountText->text(), std::to_string(total - 1));
  Seconds(6);
  EXPECT_TRUE(car.GetComponent<HummerControllerEnemy>()->triggerDeath);
}

TEST_F(VehicleScenario, DesignsBeforeTheSixthHaveNoCars) {
  Play(5);
  EXPECT_TRUE(Squad().vehicles().empty());
  EXPECT_EQ(gm().totalEnemiesCount, data().levels[4].enemiesNeeded);
}

TEST_F(VehicleScenario, TheLastCarDestroyedWinsWhenNoFootSoldierIsLeft) {
  Play(6);
  Seconds(1);
  ASSERT_EQ(Squad().vehicles().size(), 1u);
  // Every foot soldier falls first (and the reserve with them); the car is the last enemy.
  gm().hiddenEnemiesCount = 0;
  // Set by hand in place of killing the foot soldiers, so that booking the car's death takes the
  // total from 1 to 0.
  gm().totalEnemiesCount = 1;
  GameObject& car = *Squad().vehicles()[0];
  car.GetComponent<HealthControllerEnemy>()->ReduceHealth(1e6f, nullptr, true, false);
  EXPECT_EQ(gm().totalEnemiesCount, 0);
  EXPECT_FALSE(gm().gameIsRunning);
  // The match stops at once, but the win itself is still pending as a delayed call.
  EXPECT_TRUE(gm().IsInvoking("WinDelay"));
}

// A player who never launches leaves the field to the enemy: after the siege delay the enemy
// marches on the base with its foot soldiers and shells it with its cars, the warning and the
// bar show, and the base falls to that damage alone, losing the match.
TEST_F(VehicleScenario, ABaseLeftWithoutSoldiersIsBesiegedAndItsFallLosesTheMatch) {
  const int level = FirstDesignWithABase(data());
  ASSERT_GT(level, 0);
  Play(level);
  GameObject& baseObject = *Squad().playerBase;
  ASSERT_TRUE(baseObject.activeInHierarchy());
  EXPECT_LT(Vector3::Distance(baseObject.transform().position(), Design(level).base), 1e-3f);
  PlayerBase& base = *baseObject.GetComponent<PlayerBase>();
  BaseSiege& siege = *baseObject.GetComponent<BaseSiege>();
  GameObject& alarm = Find("BaseAlarmPanel");
  const float delay = data().vehicles.base.siegeDelay;
  // A player thinking over the board is left in peace.
  Seconds(delay - 2);
  EXPECT_FALSE(siege.besieging);
  EXPECT_FLOAT_EQ(base.healthAmount, 1);
  EXPECT_FALSE(alarm.activeInHierarchy());
  EXPECT_FALSE(base.healthCanvas->activeSelf());
  Seconds(3);
  ASSERT_TRUE(siege.besieging);
  EXPECT_TRUE(alarm.activeInHierarchy());
  ASSERT_EQ(static_cast<int>(siege.raidParty.size()), data().vehicles.base.raiders);
  for (const auto& raider : siege.raidParty) EXPECT_EQ(raider->assaultTarget.get(), &base);
  for (const auto& car : Squad().vehicles())
    EXPECT_EQ(car->GetComponent<HummerControllerEnemy>()->besiegedBase.get(), &base);
  // The player has time to answer the warning before the base is in danger.
  Seconds(15);
  EXPECT_LT(base.healthAmount, 1);
  EXPECT_GT(base.healthAmount, 0.5f);
  EXPECT_TRUE(base.healthCanvas->activeSelf());
  for (int i = 0; i < 120 && !base.isDead; ++i) Seconds(1);
  ASSERT_TRUE(base.isDead);
  EXPECT_FALSE(gm().gameIsRunning);
  Seconds(2);
  EXPECT_TRUE(Find("LosePanel").activeSelf());
  EXPECT_EQ(store->GetInt("lostCount"), 1);
  EXPECT_FALSE(alarm.activeInHierarchy());
}

TEST_F(VehicleScenario, NoBaseWhereTheDataPutsNone) {
  Play(6);
  ASSERT_FALSE(Design(6).hasBase);
  // The base object exists in the scene even without a base in the design; it is just left
  // inactive.
  EXPECT_FALSE(Squad().playerBase->activeSelf());
}

TEST_F(VehicleScenario, TheFieldOfEveryThemeHasItsBreakableProps) {
  Play(6);
  // The same index serves both theme lists, so the vehicle data must keep its themes in the order
  // of the main list.
  for (size_t t = 0; t < data().themes.size(); ++t) {
    SCOPED_TRACE(data().themes[t].name);
    GameObject& env = Find("Env " + data().themes[t].name);
    Transform* field = env.transform().Find("FieldProps");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->childCount(), data().vehicles.themes[t].count);
    for (Transform* p : field->children()) {
      const Vector3 at = p->position();
      // The field bounds are two-dimensional: their y is the depth, compared with the world's z.
      EXPECT_GE(at.z, data().vehicles.fieldMin.y);
      EXPECT_LE(at.z, data().vehicles.fieldMax.y);
      EXPECT_NE(p->gameObject().GetComponent<PropController>(), nullptr);
    }
  }
}

}  // namespace
