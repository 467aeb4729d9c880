// Rounds, homing rockets and explosions: the damage they carry reaches the enemies they meet.
#include <gtest/gtest.h>

#include "ShooterFixture.h"
#include "enemies/PropController.h"
#include "platform/physics/BoxCollider.h"
#include "powerups/RocketController.h"
#include "scene/PropBuilder.h"
#include "scene/VehicleData.h"

namespace {

class ProjectileTest : public ShooterFixture {};

// The shot is aimed at the far enemy while a nearer one stands in its path. At 60 units per
// second, half a second is enough for 30 units, so the far enemy stays unhurt because the round
// was stopped, not for lack of time.
TEST_F(ProjectileTest, ARoundHurtsTheFirstEnemyItMeetsAndGoesBackToThePool) {
  Enabler& hits = MarkerPool(2);
  BulletManagerSoldier& pool = BulletPool(4, &hits);
  HealthControllerEnemy& front = Enemy({0, 1, 10});
  HealthControllerEnemy& behind = Enemy({0, 1, 14});
  GameObject& muzzle = Make("Muzzle", {0, 1, 0});
  Step();
  pool.ShootWithTheDamage(&behind.transform(), &muzzle.transform(), 50);
  GameObject& round = *pool.bullets[0];
  EXPECT_TRUE(round.activeSelf());
  StepFor(0.5f);
  EXPECT_FLOAT_EQ(Lost(front), 50);
  EXPECT_FLOAT_EQ(Lost(behind), 0);
  EXPECT_FALSE(round.activeSelf());
  // The spark shows where the ray met the front enemy's face, and carries nothing.
  ASSERT_TRUE(hits.objects[0]->activeSelf());
  // The front enemy's box is one unit deep and centred on z = 10, so its near face lies at 9.5.
  EXPECT_NEAR(hits.objects[0]->transform().position().z, 9.5f, 1e-3f);
  EXPECT_FLOAT_EQ(hits.objects[0]->GetComponent<ProjectileNeeds>()->damage, 0);
}

// A round with no damage still ends its flight at the enemy, shows a marker and returns to its
// pool; only the health loss depends on the damage it carries.
TEST_F(ProjectileTest, RoundsCarryingNothingOnlyShowTheirHit) {
  struct Case {
    const char* name;
    bool machineGun;
    float damage;
    float lost;
  };
  const Case cases[] = {{"player round with 0", false, 0, 0},
                        {"machine-gun round with 0", true, 0, 0},
                        {"machine-gun round with 15", true, 15, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh scene, so enemies and rounds of the last one cannot interfere.
    // References from before this point are stale afterwards, which is why everything is made anew
    // below.
    TearDown();
    SetUp();
    Enabler& hits = MarkerPool(1);
    // Both round types are served by the same manager type, so the rest of the case need not know
    // which one it fires.
    BulletManagerSoldier& pool = c.machineGun ? BulletPool<BulletControllerMG>(1, &hits)
                                              : BulletPool<BulletControllerPlayer>(1, &hits);
    HealthControllerEnemy& enemy = Enemy({0, 1, 8});
    GameObject& muzzle = Make("Muzzle", {0, 1, 0});
    Step();
    pool.ShootWithTheDamage(&enemy.transform(), &muzzle.transform(), c.damage);
    StepFor(0.4f);
    EXPECT_FLOAT_EQ(Lost(enemy), c.lost);
    EXPECT_TRUE(hits.objects[0]->activeSelf());
    EXPECT_FALSE(pool.bullets[0]->activeSelf());
  }
}

// An enemy car drives with a trigger body: rounds of both kinds strike it like a solid enemy,
// while a volume on a layer that is no body layer lets them pass. A prop in the way takes the
// round and shatters.
TEST_F(ProjectileTest, RoundsStrikeTriggerBodiesOnBodyLayersAndBreakPropsInTheirWay) {
  struct Case {
    const char* name;
    bool machineGun;
    bool bodyLayer;  // the enemy's layer is one of the rounds' body layers
    bool prop;       // a prop stands between the muzzle and the enemy
    bool hurt;
  };
  // The prop rows keep the enemy on a body layer, so there an unhurt enemy can only be the prop's
  // doing. The plain-volume row differs from the first only in the layer.
  const Case cases[] = {{"player round, car body", false, true, false, true},
                        {"machine-gun round, car body", true, true, false, true},
                        {"player round, plain volume", false, false, false, false},
                        {"player round, prop in the way", false, true, true, false},
                        {"machine-gun round, prop in the way", true, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    BulletManagerSoldier& pool = c.machineGun ? BulletPool<BulletControllerMG>(1, nullptr)
                                              : BulletPool<BulletControllerPlayer>(1, nullptr);
    constexpr int kCarLayer = 13;
    // A pool holds one round type, so one of the two lookups finds nothing and is skipped. The
    // mask has just the bit of layer 13 set, or no bit at all.
    for (const Ref<GameObject>& b : pool.bullets) {
      const uint32_t bodies = c.bodyLayer ? 1u << kCarLayer : 0u;
      if (auto* r = b->GetComponent<BulletControllerPlayer>()) r->bodyLayers = bodies;
      if (auto* r = b->GetComponent<BulletControllerMG>()) r->bodyLayers = bodies;
    }
    HealthControllerEnemy& car = Enemy({0, 1, 12});
    car.gameObject().SetLayer(kCarLayer);
    // Enemy() builds a solid box; turning it into a trigger makes the car something that only the
    // body-layer rule can stop a round with.
    car.GetComponent<BoxCollider>()->isTrigger = true;
    PropController* prop = nullptr;
    if (c.prop) {
      VehicleData::PropKind kind;
      kind.kind = "crate";
      kind.force = 4;
      // The prop stands at z = 6, halfway between the muzzle at 0 and the car at 12.
      prop = &PropBuilder::Build(*scene, Make("Field").transform(), kind, {0, 0, 6}, 0);
    }
    GameObject& muzzle = Make("Muzzle", {0, 1, 0});
    Step();
    pool.ShootWithTheDamage(&car.transform(), &muzzle.transform(), 40);
    StepFor(0.5f);
    EXPECT_FLOAT_EQ(Lost(car), c.hurt ? 40 : 0);
    if (prop) {
      EXPECT_TRUE(prop->broken());
    }
  }
}

TEST_F(ProjectileTest, APoolAimsAboveTheTargetAndReusesItsFirstRoundAfterTheLast) {
  // Sixty rounds of speed 0 with an aiming offset of 5. The offset lifts the aim from (0, 0, 20)
  // to (0, 5, 20), as checked below.
  BulletManagerSoldier& pool = BulletPool(60, nullptr, 0, 5);
  GameObject& target = Make("Target", {0, 0, 20});
  GameObject& muzzle = Make("Muzzle", {0, 0, 0});
  Step();
  pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 1);
  const Vector3 aim = Vector3(0, 5, 20).normalized();
  EXPECT_GT(Vector3::Dot(pool.bullets[0]->transform().forward(), aim), 0.9999f);
  // One shot was fired above and 59 follow, so the index passes the last round, 59, and wraps to
  // 0.
  for (int shot = 1; shot < 60; ++shot)
    pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 1);
  EXPECT_EQ(pool.bulletIndex, 0);
  // The 61st shot moves round 0 back to the muzzle with its new damage.
  pool.bullets[0]->transform().SetPosition({3, 3, 3});
  // Round 0 was never returned to the pool. The manager takes it by its turn in the list and does
  // not look for a free one.
  pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 7);
  EXPECT_EQ(pool.bullets[0]->transform().position(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(pool.bullets[0]->GetComponent<ProjectileNeeds>()->damage, 7);
  EXPECT_EQ(pool.bulletIndex, 1);
}

// The blast opens at the struck enemy's near face, (0, 1, 9.5), with radius 3. The neighbour's
// centre is about 1.8 units away and is caught; the third enemy's nearest side is 7.5 units off
// and is not.
TEST_F(ProjectileTest, AnExplosiveRoundArmsItsBlastWhichHurtsEveryoneInsideOnce) {
  Enabler& blasts = ExplosionPool(2, 3);
  BulletManagerSoldier& pool = BulletPool(1, &blasts);
  // Set on the round, not on the pool. With it the blast takes over the round's 80, whereas the
  // plain marker of the first test ends up with 0.
  pool.bullets[0]->GetComponent<BulletControllerPlayer>()->hasAreaDamager = true;
  HealthControllerEnemy& struck = Enemy({0, 1, 10});
  HealthControllerEnemy& beside = Enemy({1.5f, 1, 10.5f});
  HealthControllerEnemy& farAway = Enemy({8, 1, 10});
  GameObject& muzzle = Make("Muzzle", {0, 1, 0});
  Step();
  pool.ShootWithTheDamage(&struck.transform(), &muzzle.transform(), 80);
  StepFor(1.0f);
  // The round itself deals its damage, and its blast deals it again to all around.
  EXPECT_FLOAT_EQ(Lost(struck), 160);
  EXPECT_FLOAT_EQ(Lost(beside), 80);
  EXPECT_FLOAT_EQ(Lost(farAway), 0);
}

// Two enemies stand inside the radius of 2 from the start and a third is brought in after the
// window has closed. Each of the first two loses 40 once, however long it stays inside.
TEST_F(ProjectileTest, TheBlastWindowClosesAfterAFifthOfASecond) {
  Enabler& blasts = ExplosionPool(1, 2);
  HealthControllerEnemy& a = Enemy({0.5f, 1, 0});
  HealthControllerEnemy& b = Enemy({-0.5f, 1, 0.5f});
  HealthControllerEnemy& late = Enemy({10, 1, 0});
  Step();
  blasts.EnableObject({0, 1, 0}, 40);
  StepFor(0.3f);
  AreaDamager& damager = *blasts.objects[0]->GetComponent<AreaDamager>();
  EXPECT_FALSE(damager.isDamaging);
  EXPECT_TRUE(blasts.objects[0]->activeSelf());  // the object stays, only the window closes
  // The blast object is still active here, so only the closed window keeps this enemy unhurt.
  late.transform().SetPosition({0, 1, 0});
  StepFor(0.3f);
  EXPECT_FLOAT_EQ(Lost(a), 40);
  EXPECT_FLOAT_EQ(Lost(b), 40);
  EXPECT_FLOAT_EQ(Lost(late), 0);
}

class RocketTest : public ShooterFixture {
 protected:
  // A mount facing +z with one homing rocket, inactive, sitting 1 unit up on it.
  void SetUp() override {
    ShooterFixture::SetUp();
    blasts = &ExplosionPool(2, 2);
    mount = &Make("Mount", {0, 0, 0});
    GameObject& r = Make("Rocket", {0, 1, 0}, &mount->transform());
    // A pitch of -60 degrees raises the nose, giving a forward direction of about (0, 0.87, 0.5)
    // while the mount is not turned.
    r.transform().SetLocalEulerAngles({-60, 0, 0});  // leaves climbing
    r.SetActive(false);
    r.AddComponent<ProjectileNeeds>();
    rocket = &r.AddComponent<RocketController>();
    rocket->speed = 10;
    rocket->turnSpeed = 4;
    rocket->acceleration = 2;
    rocket->goingUpTime = 1;
    rocket->rayDis = 1;
    rocket->hitEnabler = blasts;
  }
  // What a launcher does: target, damage, detach, activate.
  void Launch(Transform* target, float damage) {
    // The mount has to be recorded while the rocket is still its child, because detaching drops
    // that link and the burst needs it to put the rocket back.
    rocket->RecordMount();
    rocket->target = target;
    rocket->GetComponent<ProjectileNeeds>()->damage = damage;
    // Passing true keeps the world position and rotation, so the rocket leaves from where it sat
    // on the mount.
    rocket->transform().SetParent(nullptr, true);
    rocket->gameObject().SetActive(true);
  }

  Enabler* blasts = nullptr;
  GameObject* mount = nullptr;
  RocketController* rocket = nullptr;
};

TEST_F(RocketTest, ClimbsStraightThenHomesAndBurstsOnItsTarget) {
  HealthControllerEnemy& target = Enemy({15, 1, 25});
  Step();
  Launch(&target.transform(), 90);
  const Vector3 launchDir = rocket->transform().forward();
  EXPECT_EQ(rocket->transform().position(), Vector3(0, 1, 0));
  // Just short of the one-second climb, so the heading is unchanged and the turn speed still 0.
  // The next 0.3 s reach 1.25 s, when turning has begun.
  StepFor(0.95f);
  EXPECT_GT(Vector3::Dot(rocket->transform().forward(), launchDir), 0.9999f);
  EXPECT_FLOAT_EQ(rocket->curretTurnSpeed, 0);
  StepFor(0.3f);
  EXPECT_GT(rocket->curretTurnSpeed, 0);
  EXPECT_LT(Vector3::Dot(rocket->transform().forward(), launchDir), 0.999f);
  StepFor(8);
  // The target loses 90 in total, not twice that, unlike an explosive round, which adds its own
  // hit to the blast.
  EXPECT_FLOAT_EQ(Lost(target), 90);
  EXPECT_FALSE(rocket->gameObject().activeSelf());
  EXPECT_EQ(rocket->transform().parent(), &mount->transform());
}

// The turn speed starts from 0 and grows only by the acceleration. With none, turnSpeed has no
// effect, even 1.5 s after the climb ends.
TEST_F(RocketTest, WithoutAccelerationItNeverTurns) {
  rocket->acceleration = 0;
  GameObject& target = Make("Target", {30, 0, 0});
  Step();
  Launch(&target.transform(), 10);
  const Vector3 launchDir = rocket->transform().forward();
  StepFor(2.5f);
  EXPECT_GT(Vector3::Dot(rocket->transform().forward(), launchDir), 0.9999f);
}

TEST_F(RocketTest, ALaunchAfterABurstStartsAgainFromTheMount) {
  // The mount itself has moved and turned since the rocket was built.
  mount->transform().SetPosition({5, 0, 0});
  // A yaw of 90 degrees points the mount's +z along +x, toward the target at x = 30. The rocket is
  // a child of the mount, so it moves and turns with it.
  mount->transform().SetEulerAngles({0, 90, 0});
  HealthControllerEnemy& target = Enemy({30, 1, 0});
  Step();
  Launch(&target.transform(), 30);
  EXPECT_LT(Vector3::Distance(rocket->transform().position(), Vector3(5, 1, 0)), 1e-4f);
  const Quaternion launchRot = rocket->transform().rotation();
  StepFor(8);
  ASSERT_FALSE(rocket->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(Lost(target), 30);
  Step(15);  // the blast's window closes
  // Launch records the mount again and detaches the rocket again. The second flight has to match
  // the first in start and rotation, and its 30 brings the loss to 60.
  Launch(&target.transform(), 30);
  EXPECT_LT(Vector3::Distance(rocket->transform().position(), Vector3(5, 1, 0)), 1e-4f);
  EXPECT_LT(Quaternion::Angle(rocket->transform().rotation(), launchRot), 0.01f);
  EXPECT_EQ(rocket->transform().parent(), nullptr);
  StepFor(8);
  EXPECT_FLOAT_EQ(Lost(target), 60);
}

TEST_F(RocketTest, AnObstacleBeforeTheTargetTakesTheBurst) {
  // Levels the rocket so that it flies straight along +z into the wall instead of climbing over
  // it.
  rocket->transform().SetLocalEulerAngles({0, 0, 0});
  HealthControllerEnemy& target = Enemy({0, 1, 30});
  GameObject& wall = Make("Wall", {0, 1, 12});
  wall.AddComponent<BoxCollider>().size = {6, 6, 1};
  Step();
  Launch(&target.transform(), 50);
  StepFor(3);
  EXPECT_FALSE(rocket->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(Lost(target), 0);
  // The wall is one unit thick around z = 12, so its near face is at 11.5. The target at 30 is far
  // outside the blast radius of 2.
  EXPECT_NEAR(blasts->objects[0]->transform().position().z, 11.5f, 1e-3f);
}

}  // namespace
