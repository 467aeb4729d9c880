#include <string>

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
    EXPECT_LT(Vector3::Distance(car.transform().position(), places[i]), 1e-3f);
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
  gm().totalEnemiesCount = 1;
  GameObject& car = *Squad().vehicles()[0];
  car.GetComponent<HealthControllerEnemy>()->ReduceHealth(1e6f, nullptr, true, false);
  EXPECT_EQ(gm().totalEnemiesCount, 0);
  EXPECT_FALSE(gm().gameIsRunning);
  EXPECT_TRUE(gm().IsInvoking("WinDelay"));
}

TEST_F(VehicleScenario, TheBaseStandsWhereTheDataPutsItAndItsFallLosesTheMatch) {
  const int level = FirstDesignWithABase(data());
  ASSERT_GT(level, 0);
  Play(level);
  GameObject& baseObject = *Squad().playerBase;
  ASSERT_TRUE(baseObject.activeInHierarchy());
  EXPECT_LT(Vector3::Distance(baseObject.transform().position(), Design(level).base), 1e-3f);
  PlayerBase& base = *baseObject.GetComponent<PlayerBase>();
  EXPECT_FALSE(base.healthCanvas->activeSelf());
  base.ReduceHealth(base.maxHealth * 0.25f);
  EXPECT_TRUE(base.healthCanvas->activeSelf());
  base.ReduceHealth(base.maxHealth);
  EXPECT_TRUE(base.isDead);
  EXPECT_FALSE(gm().gameIsRunning);
  Seconds(2);
  EXPECT_TRUE(Find("LosePanel").activeSelf());
  EXPECT_EQ(store->GetInt("lostCount"), 1);
}

TEST_F(VehicleScenario, NoBaseWhereTheDataPutsNone) {
  Play(6);
  ASSERT_FALSE(Design(6).hasBase);
  EXPECT_FALSE(Squad().playerBase->activeSelf());
}

TEST_F(VehicleScenario, TheFieldOfEveryThemeHasItsBreakableProps) {
  Play(6);
  for (size_t t = 0; t < data().themes.size(); ++t) {
    SCOPED_TRACE(data().themes[t].name);
    GameObject& env = Find("Env " + data().themes[t].name);
    Transform* field = env.transform().Find("FieldProps");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->childCount(), data().vehicles.themes[t].count);
    for (Transform* p : field->children()) {
      const Vector3 at = p->position();
      EXPECT_GE(at.z, data().vehicles.fieldMin.y);
      EXPECT_LE(at.z, data().vehicles.fieldMax.y);
      EXPECT_NE(p->gameObject().GetComponent<PropController>(), nullptr);
    }
  }
}

}  // namespace
