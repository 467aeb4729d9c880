#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "enemies/BaseAlarm.h"
#include "enemies/BaseSiege.h"
#include "enemies/EnemyController.h"
#include "enemies/PlayerBase.h"
#include "enemies/ScreamManager.h"
#include "enemies/VehicleSquad.h"
#include "platform/ui/Slider.h"
#include "scene/BaseAlarmBuilder.h"
#include "scene/EnemyTemplates.h"

namespace {

// A base with its siege and warning, one car of the shipped kind put in place by the squad,
// one enemy foot soldier of the first shipped kind standing in formation.
class BaseSiegeTest : public VehicleFixture {
 protected:
  void SetUp() override {
    VehicleFixture::SetUp();
    VehicleData::Base values = GameData::Current().vehicles.base;
    base = &VehicleTemplates::BuildBase(*scene, values, nullptr);
    GameObject& squadObject = Make("Vehicles");
    squad = &squadObject.AddComponent<VehicleSquad>();
    squad->gameManager = gm;
    squad->vehicle = VehicleTemplates::Recipe(Values(), {nullptr, sparks, nullptr, bullets});
    squad->designs = {{{{30, 1, 40}}, true, {0, 0, 0}, {}}};
    squad->playerBase = &base->gameObject();
    shouts = &VehicleTemplates::BuildShouts(*scene, 2);
    siege = &base->gameObject().AddComponent<BaseSiege>();
    siege->gameManager = gm;
    siege->squad = squad;
    siege->shouts = shouts;
    siege->siegeDelay = kDelay;
    siege->regroupDelay = kRegroup;
    siege->raiders = 1;
    siege->alarm = &BuildBaseAlarm(*scene, *base);
    squad->Deploy(0);
    car = squad->vehicles()[0]->GetComponent<HummerControllerEnemy>();
    GameObject& e = EnemyTemplates::Build(*scene, GameData::Current().enemyKinds[0],
                                          {gm, nullptr, nullptr, nullptr, nullptr});
    e.transform().SetPosition({-10, 1, 30});
    e.transform().SetEulerAngles({0, 180, 0});
    gm->currentEnemies.emplace_back(e);
    enemy = e.GetComponent<EnemyController>();
    Step();
  }
  static constexpr float kDelay = 5;
  static constexpr float kRegroup = 2;

  PlayerBase* base = nullptr;
  VehicleSquad* squad = nullptr;
  ScreamManager* shouts = nullptr;
  BaseSiege* siege = nullptr;
  HummerControllerEnemy* car = nullptr;
  EnemyController* enemy = nullptr;
};

TEST_F(BaseSiegeTest, AnEmptyFieldBringsTheEnemyOnTheBaseUntilASoldierLands) {
  StepFor(kDelay - 0.5f);
  EXPECT_FALSE(siege->besieging);
  EXPECT_EQ(enemy->assaultTarget.get(), nullptr);
  EXPECT_FALSE(siege->alarm->activeSelf());
  StepFor(1);
  ASSERT_TRUE(siege->besieging);
  EXPECT_EQ(enemy->assaultTarget.get(), base);
  EXPECT_EQ(car->besiegedBase.get(), base);
  EXPECT_TRUE(siege->alarm->activeSelf());
  // The war cry went up where the marcher set out, at most a second's run ago.
  EXPECT_TRUE(shouts->objects[0]->activeSelf());
  EXPECT_LT(Vector3::Distance(shouts->transform().position(), enemy->transform().position()),
            enemy->moveSpeed1 + 0.5f);
  // The marcher reaches the walls and strikes them; the car comes within range and shells them.
  float struck = 0, shelled = 0;
  const int shotsBefore = bullets->bulletIndex;
  for (int i = 0; i < 30 * 60 && (struck == 0 || shelled == 0); ++i) {
    const float before = base->healthAmount;
    Step();
    const float lost = (before - base->healthAmount) * base->maxHealth;
    if (lost <= 0) continue;
    // A blow of a foot soldier and a car's shell differ in size: tell them apart by it.
    if (std::abs(lost - Values().bulletDamage) < 0.01f)
      shelled += lost;
    else
      struck += lost;
  }
  EXPECT_GT(struck, 0) << "the marcher never struck the base";
  EXPECT_GT(shelled, 0) << "the car never shelled the base";
  EXPECT_NE(bullets->bulletIndex, shotsBefore);
  EXPECT_LT(Vector3::Distance(car->transform().position(), base->transform().position()),
            Values().fireRange);
  // The bar on the screen follows the base.
  Step();
  EXPECT_FLOAT_EQ(siege->alarm->GetComponent<BaseAlarm>()->bar->value(), base->healthAmount);

  // A soldier lands beyond the car, where the car's fire at it cannot stray into the base:
  // the siege is lifted, the marcher turns on it, the car takes it up.
  Vector3 beyond = car->transform().position() - base->transform().position();
  beyond.y = 0;
  SoldierController& soldier =
      LandedSoldier(car->transform().position() + beyond.normalized() * 10);
  gm->currentSoldiers.emplace_back(soldier.gameObject());
  Step(3);
  EXPECT_FALSE(siege->besieging);
  EXPECT_FALSE(siege->alarm->activeSelf());
  EXPECT_EQ(enemy->assaultTarget.get(), nullptr);
  EXPECT_EQ(enemy->attackTarget.get(), &soldier.transform());
  EXPECT_EQ(car->besiegedBase.get(), nullptr);
  EXPECT_TRUE(car->engaged);
  // Shells already in flight land; after them nothing more.
  StepFor(0.5f);
  const float left = base->healthAmount;
  StepFor(3);
  EXPECT_FLOAT_EQ(base->healthAmount, left);
}

// Once soldiers have fought on the field, the enemy does not wait for the next wave as long as
// it waited for the first: an empty field between waves brings it on after the shorter delay.
TEST_F(BaseSiegeTest, AfterAWaveTheFieldLeftEmptyIsBesiegedSooner) {
  SoldierController& soldier = LandedSoldier({-150, 1, -150});
  gm->currentSoldiers.emplace_back(soldier.gameObject());
  StepFor(kDelay + 1);
  EXPECT_FALSE(siege->besieging) << "a soldier stands on the field";
  // The wave's last soldier falls.
  gm->currentSoldiers.clear();
  StepFor(kRegroup - 0.5f);
  EXPECT_FALSE(siege->besieging);
  StepFor(1);
  EXPECT_TRUE(siege->besieging);
}

TEST_F(BaseSiegeTest, NoSiegeWhileASoldierStandsOrTheMatchIsDecided) {
  struct Case {
    const char* what;
    bool soldierOnField, running;
  };
  const Case cases[] = {{"a soldier on the field", true, true}, {"a decided match", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm->gameIsRunning = c.running;
    SoldierController* soldier = nullptr;
    if (c.soldierOnField) {
      // Far from the car and the enemy, so neither finds it.
      soldier = &LandedSoldier({-150, 1, -150});
      gm->currentSoldiers.emplace_back(soldier->gameObject());
    }
    StepFor(kDelay * 3);
    EXPECT_FALSE(siege->besieging);
    EXPECT_EQ(enemy->assaultTarget.get(), nullptr);
    EXPECT_FLOAT_EQ(base->healthAmount, 1);
    if (soldier) {
      gm->currentSoldiers.clear();
      scene->Destroy(soldier->gameObject());
    }
  }
}

TEST_F(BaseSiegeTest, AMarcherOutOfReachOfTheWallsDoesNotHurtThem) {
  enemy->AttackBase(base);
  enemy->Hit();
  EXPECT_FLOAT_EQ(base->healthAmount, 1);
}

}  // namespace
