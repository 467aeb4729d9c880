#include <gtest/gtest.h>

#include <cmath>

#include "army/AxeHitter.h"
#include "army/Hitter.h"
#include "effects/Rotator.h"
#include "enemies/HummerSensorEnemy.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "VehicleFixture.h"

namespace {

using VehicleTest = VehicleFixture;

TEST_F(VehicleTest, WaitsForASoldierThenDrivesAtItAndShootsIt) {
  HummerControllerEnemy& car = Car({0, 1, 0});
  Step(30);
  // Nobody near: it stands still.
  EXPECT_FALSE(car.engaged);
  EXPECT_EQ(car.transform().position(), Vector3(0, 1, 0));
  // Far enough that the car first has to close in before it may fire.
  SoldierController& soldier = LandedSoldier({0, 1, -Values().fireRange - 10});
  Step(2);
  ASSERT_TRUE(car.engaged);
  EXPECT_EQ(car.shootingTarget.get(), &soldier.transform());
  // The soldier strikes back at what engages it.
  ASSERT_FALSE(soldier.attackTargets.empty());
  EXPECT_EQ(soldier.attackTargets.back().get(), &car.transform());
  EXPECT_EQ(ActiveBullets(), 0);
  const float start = Vector3::Distance(car.transform().position(), soldier.transform().position());
  StepFor(6);
  EXPECT_LT(Vector3::Distance(car.transform().position(), soldier.transform().position()), start - 5);
  // The bullets met the soldier and hurt it, and nothing else.
  EXPECT_LT(soldier.healthController->currentHealth, 1000);
  EXPECT_EQ(std::fmod(1000 - soldier.healthController->currentHealth, Values().bulletDamage), 0);
}

// Every blow the soldiers deal today reaches the car through its health.
TEST_F(VehicleTest, EveryKindOfSoldierDamageWearsTheCarDown) {
  struct Case {
    const char* what;
    int armyType;
    float expected;
  };
  const Case cases[] = {{"sword blow", 8, 100 * 2}, {"hammer blow", 4, 100}, {"axe swing", 3, 100}, {"flight blast", 1, 350}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HummerControllerEnemy& car = Car({0, 1, 30});
    Step();
    HealthControllerEnemy& health = Health(car);
    const float before = health.currentHealth;
    SoldierController& soldier = LandedSoldier({0, 1, 26}, c.armyType);
    soldier.armyLevel = 2;
    const std::string what = c.what;
    if (what == "sword blow" || what == "hammer blow") {
      soldier.SetAttackTarget(&car.transform());
      if (what == "sword blow")
        soldier.Hit();
      else
        soldier.Hit_Hammer();
    } else {
      // A damage volume on the soldier's weapon layer that reaches into the car's body.
      scene->BeginConstruction();
      GameObject& volume = Make("Volume", {0, 1, 28}, &soldier.transform());
      volume.SetLayer(Layers::kSoldierWeapon);
      volume.AddComponent<SphereCollider>().isTrigger = true;
      if (what == "axe swing") {
        volume.AddComponent<AxeHitter>().controller = &soldier;
      } else {
        soldier.landed = false;
        volume.AddComponent<Hitter>().soldierController = &soldier;
      }
      scene->EndConstruction();
      Step(2);
    }
    EXPECT_FLOAT_EQ(before - health.currentHealth, c.expected);
    scene->Destroy(car.gameObject());
    scene->Destroy(soldier.gameObject());
    Step();
  }
}

TEST_F(VehicleTest, AtZeroItBlowsUpFlipsBurnsPaysAndNeverFiresAgain) {
  HummerControllerEnemy& car = Car({0, 1, 0});
  SoldierController& soldier = LandedSoldier({0, 1, -10});
  gm->coinCount = 0;
  Step(20);
  ASSERT_TRUE(car.engaged);
  ASSERT_GT(ActiveBullets() + bullets->bulletIndex, 0);
  GameObject& attacker = Make("Attacker", car.transform().position() + Vector3(6, 0, 0));
  const int enemiesBefore = gm->totalEnemiesCount;
  Health(car).ReduceHealth(1000000, &attacker.transform(), true, true);
  EXPECT_EQ(gm->coinCount, Values().coins);
  EXPECT_EQ(gm->totalEnemiesCount, enemiesBefore - 1);
  EXPECT_TRUE(gm->currentEnemies.empty());
  Step();
  EXPECT_TRUE(car.explosionParticle->activeSelf());
  EXPECT_EQ(car.gameObject().tag(), "Untagged");
  EXPECT_FALSE(car.thisCollider->isTrigger);
  Step();
  EXPECT_TRUE(car.GetComponentsInChildren<Rotator>(true).empty());
  const int shotsAtDeath = bullets->bulletIndex;
  const float soldierHealth = soldier.healthController->currentHealth;
  StepFor(0.15f);
  EXPECT_EQ(car.thisRenderer.front()->material, car.burnedMat);
  EXPECT_FALSE(car.fireParticle->activeSelf());
  // Thrown up and over by the blast: the roof turns away from the sky.
  float highest = 0, mostTilted = 1;
  for (int i = 0; i < 60; ++i) {
    Step();
    highest = std::max(highest, car.transform().position().y);
    mostTilted = std::min(mostTilted, Vector3::Dot(car.transform().up(), Vector3::up()));
  }
  EXPECT_GT(highest, 2.0f);
  EXPECT_LT(mostTilted, 0.5f);
  EXPECT_TRUE(car.fireParticle->activeSelf());
  StepFor(4.5f);
  EXPECT_TRUE(car.rb->isKinematic);
  // It came down near where it died, and it never fired again.
  const Vector3 p = car.transform().position();
  EXPECT_LT(std::hypot(p.x, p.z), 15.0f);
  EXPECT_LT(p.y, 4.0f);
  EXPECT_EQ(bullets->bulletIndex, shotsAtDeath);
  StepFor(0.5f);
  EXPECT_GE(soldier.healthController->currentHealth, soldierHealth - Values().bulletDamage);
}

TEST_F(VehicleTest, ASoldierStandingInsideTheWreckDoesNotFlingIt) {
  HummerControllerEnemy& car = Car({0, 1, 0});
  // Foot soldiers and enemies walk through a living car; one of each stands in it as it dies.
  LandedSoldier({0.5f, 1, 1});
  GameObject& infantry = Make("Infantry", {-0.5f, 1, -1});
  infantry.SetLayer(Layers::kEnemy);
  infantry.AddComponent<Rigidbody>().isKinematic = true;
  infantry.AddComponent<BoxCollider>().size = {1, 2, 1};
  Step(2);
  GameObject& attacker = Make("Attacker", {0, 1, 8});
  Health(car).ReduceHealth(1000000, &attacker.transform(), true, true);
  StepFor(5);
  const Vector3 p = car.transform().position();
  EXPECT_LT(std::hypot(p.x, p.z), 15.0f);
}

}  // namespace
