#include <gtest/gtest.h>

#include <cmath>

#include "VehicleFixture.h"
#include "army/AxeHitter.h"
#include "army/Hitter.h"
#include "effects/Rotator.h"
#include "enemies/HummerSensorEnemy.h"
#include "enemies/PointSensor.h"
#include "enemies/PropController.h"
#include "enemies/VehicleSquad.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "scene/PropBuilder.h"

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
  // The soldier strikes back at what engages it: the side of the car nearest to it.
  ASSERT_FALSE(soldier.attackTargets.empty());
  EXPECT_EQ(soldier.attackTargets.back().get(), car.strikePoint.get());
  EXPECT_EQ(ActiveBullets(), 0);
  const float start = Vector3::Distance(car.transform().position(), soldier.transform().position());
  StepFor(6);
  EXPECT_LT(Vector3::Distance(car.transform().position(), soldier.transform().position()),
            start - 5);
  // The bullets met the soldier and hurt it, and nothing else.
  EXPECT_LT(soldier.healthController->currentHealth, 1000);
  EXPECT_EQ(std::fmod(1000 - soldier.healthController->currentHealth, Values().bulletDamage), 0);
}

// A car whose patrol left it out of sight of every soldier must not hold a battle still: once
// soldiers have landed it goes looking for the nearest; before that it keeps to its ground.
TEST_F(VehicleTest, OutOfSightOfTheBattleItGoesLookingForTheNearestSoldier) {
  for (bool battleOn : {false, true}) {
    SCOPED_TRACE(battleOn ? "battle on" : "before the battle");
    gm->oneLanded = battleOn;
    HummerControllerEnemy& car = Car({0, 1, 0});
    const float far = Values().sensorRadius + 20;
    SoldierController& soldier = LandedSoldier({0, 1, -far});
    SoldierController& farther = LandedSoldier({0, 1, far + 30});
    gm->currentSoldiers = {&farther.gameObject(), &soldier.gameObject()};
    StepFor(12);
    EXPECT_EQ(car.engaged, battleOn);
    if (battleOn) {
      EXPECT_EQ(car.shootingTarget.get(), &soldier.transform());
    } else {
      EXPECT_EQ(car.transform().position(), Vector3(0, 1, 0));
    }
    gm->currentSoldiers.clear();
    for (GameObject* g : {&car.gameObject(), &soldier.gameObject(), &farther.gameObject()})
      scene->Destroy(*g);
    Step();
  }
}

// A car put on the field by the squad drives between its patrol points, but passes over one
// a prop stands on until the prop is broken.
TEST_F(VehicleTest, ItPatrolsItsPointsAndPassesOverOneAPropStandsOn) {
  GameObject& squadObject = Make("Vehicles");
  VehicleSquad& squad = squadObject.AddComponent<VehicleSquad>();
  squad.gameManager = gm;
  squad.vehicle = VehicleTemplates::Recipe(Values(), {nullptr, sparks, nullptr, bullets});
  const Vector3 covered(0, 1, -50), open(0, 1, 50);
  squad.designs = {{{{0, 1, 0}}, false, {}, {{covered, open}}}};
  squad.patrolLayer = Layers::kPatrolMarks;
  GameObject& field = Make("Field");
  PropController& crate =
      PropBuilder::Build(*scene, field.transform(), GameData::Current().vehicles.propKinds[0],
                         {covered.x, 0, covered.z}, 0);
  ASSERT_EQ(squad.Deploy(0), 1);
  HummerControllerEnemy& car = *squad.vehicles()[0]->GetComponent<HummerControllerEnemy>();
  ASSERT_EQ(car.points.size(), 2u);
  Step(2);
  EXPECT_EQ(car.points[0]->gameObject().tag(), "Unreachable");
  EXPECT_EQ(car.points[1]->gameObject().tag(), "Reachable");
  // Whichever point it drew first, it heads for the open one and waits near it.
  StepFor(20);
  EXPECT_GT(car.transform().position().z, 20);
  // The crate breaks: the point comes free, and the car sets out for it.
  crate.Explode(false);
  EXPECT_EQ(car.points[0]->gameObject().tag(), "Reachable");
  EXPECT_FALSE(crate.pointSensor->gameObject().activeSelf());
  StepFor(20);
  EXPECT_LT(car.transform().position().z, 0);
}

// Every blow the soldiers deal today reaches the car through its health.
TEST_F(VehicleTest, EveryKindOfSoldierDamageWearsTheCarDown) {
  struct Case {
    const char* what;
    int armyType;
    float expected;
  };
  const Case cases[] = {{"sword blow", 8, 100 * 2},
                        {"hammer blow", 4, 100},
                        {"axe swing", 3, 100},
                        {"flight blast", 1, 350}};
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
      soldier.SetAttackTarget(car.strikePoint.get());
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

TEST_F(VehicleTest, ASoldierBesideTheCarIsWithinReachThoughItsMiddleIsNot) {
  HummerControllerEnemy& car = Car({0, 1, 0});
  // Beside the bonnet's corner, out of a sword's reach of the car's middle.
  constexpr float k = VehicleTemplates::kModelScale;
  SoldierController& soldier = LandedSoldier({VehicleTemplates::kBodyWidth * k / 2 + 0.8f, 1,
                                              -VehicleTemplates::kBodyLength * k / 2 + 0.3f});
  EXPECT_GT(Vector3::Distance(car.transform().position(), soldier.transform().position()),
            soldier.attackDis);
  Step(4);
  ASSERT_TRUE(car.engaged);
  ASSERT_EQ(soldier.attackTargets.front().get(), car.strikePoint.get());
  EXPECT_LT(Vector3::Distance(car.strikePoint->position(), soldier.transform().position()),
            SoldierController::kMeleeStrikeReach);
  EXPECT_TRUE(soldier.thisAnimator->GetBool("isAttacking"));
  // Once the car is dead the point is no enemy any more.
  Health(car).ReduceHealth(1e6f, &soldier.transform(), false, true);
  Step(2);
  EXPECT_EQ(car.strikePoint->gameObject().tag(), "Untagged");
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

namespace {

// The chase with the bands at their defaults and no obstacles: a bare car with a muzzle, a gun
// and a pool of three bullets that counts its shots.
class ChaseTest : public VehicleFixture {
 protected:
  HummerControllerEnemy& BareCar(Vector3 at, int poolSize = 3) {
    scene->BeginConstruction();
    GameObject& root = Make("Car", at);
    root.SetTag("Enemy");
    auto& rb = root.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    auto& body = root.AddComponent<BoxCollider>();
    body.isTrigger = true;
    root.AddComponent<HealthControllerEnemy>();
    auto& car = root.AddComponent<HummerControllerEnemy>();
    car.speed = 0.1f;
    car.turnSpeed = 2;
    car.damage = 10;
    GameObject& gun = Make("Gun", at + Vector3(0, 1, 0), &root.transform());
    GameObject& muzzle = Make("Muzzle", at + Vector3(0, 1, 0.5f), &gun.transform());
    car.gun = &gun.transform();
    car.gunOutput = &muzzle.transform();
    car.layerMask = Layers::Bit(Layers::kLandedSoldier);
    car.thisCollider = &body;
    GameObject& poolObject = Make("Pool");
    auto& pool = poolObject.AddComponent<BulletManagerEnemy>();
    pool.offset = 0;
    for (int i = 0; i < poolSize; ++i) {
      GameObject& b = Make("Bullet", {}, &poolObject.transform());
      b.AddComponent<BulletControllerEnemy>().bulletspeed = 0;
      b.SetActive(false);
      pool.bullets.emplace_back(b);
    }
    car.bulletManager = &pool;
    scene->EndConstruction();
    return car;
  }
};

TEST_F(ChaseTest, TheBandsDecideDrivingAndFiring) {
  struct Case {
    float distance;
    bool moves, fires, keeps;
  };
  // 30 and above closes in; 45 and above holds fire; 60 and above drops the target.
  const Case cases[] = {{20, true, true, true},     {30, true, true, true},
                        {44.9f, true, true, true},  {45, true, false, true},
                        {59.9f, true, false, true}, {60, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    HummerControllerEnemy& car = BareCar({0, 1, 0});
    car.stoppingDistance = 0;
    SoldierController& soldier = LandedSoldier({0, 1, c.distance});
    car.SetTarget(&soldier.transform());
    // One physics step.
    Step(1, 0.02f);
    EXPECT_EQ(car.engaged, c.keeps);
    EXPECT_EQ(car.transform().position() != Vector3(0, 1, 0), c.moves);
    EXPECT_EQ(car.bulletManager->bulletIndex != 0, c.fires);
    scene->Destroy(car.gameObject());
    scene->Destroy(car.bulletManager->gameObject());
    scene->Destroy(soldier.gameObject());
    Step();
  }
}

TEST_F(ChaseTest, AStoppingDistanceAboveThirtyStandsAndFires) {
  HummerControllerEnemy& car = BareCar({0, 1, 0});
  car.stoppingDistance = 35;
  SoldierController& soldier = LandedSoldier({0, 1, 30});
  car.SetTarget(&soldier.transform());
  Step(3);
  EXPECT_EQ(car.transform().position(), Vector3(0, 1, 0));
  EXPECT_NE(car.bulletManager->bulletIndex, 0);
}

TEST_F(ChaseTest, FirstShotAtOnceThenOneEveryThreeTenthsOfStepTime) {
  HummerControllerEnemy& car = BareCar({0, 1, 0}, 60);
  // Stands (no circling band, and stops short of everything), so the count is only about
  // the timer.
  car.stoppingDistance = 100;
  car.closeRange = 0;
  SoldierController& soldier = LandedSoldier({0, 1, 20});
  car.SetTarget(&soldier.transform());
  BulletManagerEnemy& pool = *car.bulletManager;
  Step(1, 0.02f);
  ASSERT_EQ(pool.bulletIndex, 1);
  // The bullet leaves the muzzle aimed at the target (offset 0 here) and carries the damage.
  GameObject& first = *pool.bullets[0];
  EXPECT_TRUE(first.activeSelf());
  EXPECT_FLOAT_EQ(first.GetComponent<BulletControllerEnemy>()->damage, 10);
  EXPECT_GT(Vector3::Dot(first.transform().forward(),
                         (soldier.transform().position() - Vector3(0, 2, 0.5f)).normalized()),
            0.999f);
  // 3 s of steps at 0.02 s: a shot each time the 0.3 s countdown runs out (it must go below
  // zero, so 16 steps of 0.02 s, a little more with rounding), never faster.
  Step(150, 0.02f);
  EXPECT_GE(pool.bulletIndex, 1 + 150 / 17);
  EXPECT_LE(pool.bulletIndex, 1 + 150 / 15);
}

TEST_F(ChaseTest, ASoldierBehindCoverIsNotFiredAt) {
  HummerControllerEnemy& car = BareCar({0, 1, 0});
  car.stoppingDistance = 100;
  car.layerMask |= Layers::Bit(Layers::kProp);
  GameObject& wall = Make("Wall", {0, 1.5f, 10});
  wall.SetLayer(Layers::kProp);
  wall.AddComponent<BoxCollider>().size = {6, 4, 1};
  SoldierController& soldier = LandedSoldier({0, 1, 20});
  car.SetTarget(&soldier.transform());
  Step(30);
  EXPECT_EQ(car.bulletManager->bulletIndex, 0);
  EXPECT_FLOAT_EQ(car.shootDelta, 0);
}

TEST_F(ChaseTest, TheSixtyFirstShotTakesTheFirstBulletWhereverItIs) {
  HummerControllerEnemy& car = BareCar({0, 1, 0}, 60);
  BulletManagerEnemy& pool = *car.bulletManager;
  pool.offset = 5;
  GameObject& target = Make("Target", {0, 1, 20});
  GameObject& muzzle = Make("Muzzle", {3, 2, 0});
  for (int i = 0; i < 60; ++i) pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 7);
  EXPECT_EQ(pool.bulletIndex, 0);
  pool.bullets[0]->transform().SetPosition({50, 50, 50});
  pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 9);
  EXPECT_EQ(pool.bulletIndex, 1);
  EXPECT_EQ(pool.bullets[0]->transform().position(), Vector3(3, 2, 0));
  // Aimed five units above the target's position, from the muzzle.
  EXPECT_EQ(pool.bulletDir, Vector3(0, 1 + 5, 20) - Vector3(3, 2, 0));
  EXPECT_FLOAT_EQ(pool.bullets[0]->GetComponent<BulletControllerEnemy>()->damage, 9);
}

TEST_F(ChaseTest, ObstaclesAheadAndRightSteerForTheRightRay) {
  HummerControllerEnemy& car = BareCar({0, 1, 0});
  car.addingAngle1 = 40;
  car.addingAngle2 = 25;
  car.rayDis1 = 10;
  car.rayDis2 = 10;
  car.avoidingSpeed = 5;
  car.propLayer = Layers::Bit(Layers::kProp);
  GameObject& front = Make("Front", {0, 1, 0}, &car.transform());
  GameObject& right = Make("Right", {1, 1, 0}, &car.transform());
  right.transform().SetEulerAngles({0, 90, 0});
  car.frontSensor = &front.transform();
  car.rightSensor = &right.transform();
  for (Vector3 at : {Vector3(0, 1, 6), Vector3(6, 1, 0)}) {
    GameObject& rock = Make("Rock", at);
    rock.SetLayer(Layers::kProp);
    rock.AddComponent<BoxCollider>().size = {2, 2, 2};
  }
  // Inside a step, so the blend has its step time.
  Step(1, 0.02f);
  car.currentAddingAngle = 0;
  car.AvoidProps();
  EXPECT_TRUE(car.avoidingProp);
  EXPECT_FLOAT_EQ(car.addingAngle, -25);
  EXPECT_LT(car.currentAddingAngle, 0);
}

TEST_F(ChaseTest, ADeadTargetIsDroppedAndTheNextSoldierInTheVolumeIsTaken) {
  HummerControllerEnemy& car = Car({0, 1, 0});
  SoldierController& first = LandedSoldier({0, 1, -10});
  Step(2);
  ASSERT_EQ(car.shootingTarget.get(), &first.transform());
  EXPECT_FALSE(car.sensorCollider->enabled());
  SoldierController& second = LandedSoldier({8, 1, -8});
  Step(2);
  EXPECT_EQ(car.shootingTarget.get(), &first.transform());
  first.healthController->ReduceHealth(1e6f, nullptr, false);
  Step(3);
  EXPECT_EQ(car.shootingTarget.get(), &second.transform());
  EXPECT_TRUE(car.engaged);
}

}  // namespace
