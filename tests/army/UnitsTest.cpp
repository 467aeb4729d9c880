// The standing units of the cards and the level's emplacements: who they aim at, when they
// fire and what their shots are worth.
#include <gtest/gtest.h>

#include "ShooterFixture.h"
#include "army/Forces/AntitankController.h"
#include "army/Forces/FlameDamager.h"
#include "army/Forces/FlameThrower.h"
#include "army/Forces/FlameguyController.h"
#include "army/Forces/MachineGunController.h"
#include "army/Forces/RiflemanController.h"
#include "army/Forces/RocketLauncher.h"
#include "army/Forces/RocketmanController.h"
#include "army/Forces/Sensors/AntitankSensor.h"
#include "army/Forces/Sensors/FlameThrowerSensor.h"
#include "army/Forces/Sensors/FlameguySensor.h"
#include "army/Forces/Sensors/MachineGunSensor.h"
#include "army/Forces/Sensors/RiflemanSensor.h"
#include "army/Forces/Sensors/RocketLauncherSensor.h"
#include "army/Forces/Sensors/RocketmanSensor.h"
#include "board/CardController.h"
#include "platform/anim/HumanoidClips.h"
#include "platform/render/ParticleSystem.h"
#include "powerups/RocketController.h"

namespace {

class UnitsTest : public ShooterFixture {
 protected:
  CardController& Card(int type, int level) {
    GameObject& g = Make("Card");
    auto& card = g.AddComponent<CardController>();
    card.cardType = type;
    card.cardLevel = level;
    return card;
  }
  // A sensor sphere of `radius` at `at`, on its own kinematic body.
  template <class Sensor>
  Sensor& SensorAt(Vector3 at, float radius) {
    GameObject& g = Make("Sensor", at);
    auto& rb = g.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& sphere = g.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = radius;
    return g.AddComponent<Sensor>();
  }
  // A unit object at `at` facing +z with a turning gun and a muzzle ahead of it.
  template <class Unit>
  Unit& UnitAt(Vector3 at, const char* name = "Unit") {
    GameObject& g = Make(name, at);
    auto& unit = g.AddComponent<Unit>();
    GameObject& gunObj = Make("Gun", at + Vector3(0, 0.5f, 0), &g.transform());
    Make("Muzzle", at + Vector3(0, 0.5f, 1), &gunObj.transform());
    return unit;
  }
  static Transform* Gun(Component& u) { return u.transform().Find("Gun"); }
  static Transform* Muzzle(Component& u) { return u.transform().Find("Gun/Muzzle"); }
  static ControllerPtr ShotSet() {
    static ControllerPtr set =
        HumanoidControllers::Soldier("Shooter", nullptr, HumanoidClips::GunShoot({{"Shoot"}}));
    return set;
  }
  static void Walk(HealthControllerEnemy& e, Vector3 to) { e.transform().SetPosition(to); }
  static void Kill(HealthControllerEnemy& e) { e.ReduceHealth(1e9f, nullptr, false, false); }
};

// ---- riflemen

class RiflemanTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    hits = &MarkerPool(4);
    pool = &BulletPool(10, hits, 80);
    card = &Card(1, 3);
    sensor = &SensorAt<RiflemanSensor>({0, 1, 0}, 20);
    for (int i = 0; i < 2; ++i) {
      RiflemanController& r = UnitAt<RiflemanController>({i * 2.0f - 1, 1, 0}, "Rifleman");
      r.bulletManager = pool;
      r.cardController = card;
      r.attackSensor = sensor;
      r.gun = Gun(r);
      r.gunOutput = Muzzle(r);
      r.shootTime = 1;
      r.animator = &r.gameObject().AddComponent<Animator>(ShotSet());
      sensor->controllers.emplace_back(&r);
      riflemen.push_back(&r);
    }
  }
  int Fired() const {
    int n = 0;
    for (auto& b : pool->bullets) n += b->activeSelf();
    return n;
  }
  Enabler* hits = nullptr;
  BulletManagerSoldier* pool = nullptr;
  CardController* card = nullptr;
  RiflemanSensor* sensor = nullptr;
  std::vector<RiflemanController*> riflemen;
};

TEST_F(RiflemanTest, FiresOnlyOnceAlignedAndHurtsWithTheLevelledTypeDamage) {
  // Straight to the side: a quarter turn before the first shot.
  HealthControllerEnemy& enemy = Enemy({60, 1, 0});
  Step();
  Walk(enemy, {15, 1, 0});
  Step(2);
  ASSERT_TRUE(riflemen[0]->engaged);
  EXPECT_TRUE(riflemen[0]->animator->GetBool("isShooting"));
  // Frame by frame: a round leaves only from a rifleman already within 5 degrees.
  auto angle = [&](RiflemanController& r) {
    return Quaternion::Angle(r.transform().rotation(), Quaternion::LookRotation(r.targetDir));
  };
  int framesTurning = 0;
  double firstShot = -1;
  for (int frame = 0; frame < 20; ++frame) {
    const int before = pool->bulletIndex;
    Step();
    if (pool->bulletIndex == before) {
      framesTurning += pool->bulletIndex == 0;
      continue;
    }
    if (firstShot < 0) firstShot = Time::time();
    for (auto* r : riflemen) EXPECT_LT(angle(*r), 5.0f);
  }
  EXPECT_GT(framesTurning, 0);
  EXPECT_EQ(pool->bulletIndex, 2);
  ASSERT_GT(firstShot, 0);
  StepFor(static_cast<float>(firstShot + 0.9 - Time::time()));
  // Each rifleman's round is worth 10 x level 3.
  EXPECT_FLOAT_EQ(Lost(enemy), 60);
  EXPECT_EQ(Fired(), 0);  // rounds that hit go back to the pool
  // The reload of one second: nothing before it is over, the next pair right after.
  EXPECT_EQ(pool->bulletIndex, 2);
  StepFor(0.2f);
  EXPECT_EQ(pool->bulletIndex, 4);
}

// The first-shot delay runs from each fresh engagement, counted from the frame the sensor hands
// over the target; handing over the next enemy while engaged goes on firing at the reload.
TEST_F(RiflemanTest, EachFreshEngagementWaitsTheFirstShotDelayButTheNextTargetDoesNot) {
  auto firstShotAfter = [&](HealthControllerEnemy& e, Vector3 at) {
    const int before = pool->bulletIndex;
    Walk(e, at);
    int frames = 0;
    while (!riflemen[0]->engaged && frames < 10) {
      Step();
      ++frames;
    }
    // The frame that engaged it already ran the riflemen's step: it counts.
    for (frames = 1; pool->bulletIndex == before && frames < 120; ++frames) Step();
    return static_cast<float>(frames) * kFrame;
  };
  // Straight ahead of both: aligned from the start, so only the delay holds the round back.
  HealthControllerEnemy& a = Enemy({0, 1, 60});
  HealthControllerEnemy& b = Enemy({0, 1, -60});
  Step();
  const float first = firstShotAfter(a, {0, 1, 15});
  EXPECT_GE(first, RiflemanController::kFirstShotDelay - 1e-4f);
  EXPECT_LT(first, RiflemanController::kFirstShotDelay + 0.1f);
  // Away and back: a fresh engagement, the delay again.
  Walk(a, {0, 1, 60});
  Step(2);
  ASSERT_FALSE(riflemen[0]->engaged);
  EXPECT_FALSE(riflemen[0]->shootingStarted);
  EXPECT_GE(firstShotAfter(a, {0, 1, 15}), RiflemanController::kFirstShotDelay - 1e-4f);
  // Right after that round the next enemy comes in behind and the first falls: the pair turns
  // onto it and fires when the reload of one second is over, neither sooner nor later.
  Walk(b, {0, 1, 14});
  Step(2);
  Kill(a);
  const int before = pool->bulletIndex;
  StepFor(0.8f);
  EXPECT_EQ(riflemen[0]->shootingTarget.get(), &b.transform());
  EXPECT_EQ(pool->bulletIndex, before);
  StepFor(0.3f);
  EXPECT_GT(pool->bulletIndex, before);
}

TEST_F(RiflemanTest, AFallenOrDepartedTargetIsDroppedForTheNext) {
  HealthControllerEnemy& a = Enemy({60, 1, 10});
  HealthControllerEnemy& b = Enemy({-60, 1, 10});
  Step();
  Walk(a, {0, 1, 12});
  Step(2);
  Walk(b, {3, 1, 12});
  Step(2);
  EXPECT_EQ(riflemen[0]->shootingTarget.get(), &a.transform());
  Kill(a);
  Step(2);
  EXPECT_EQ(sensor->targets.size(), 1u);
  EXPECT_EQ(riflemen[0]->shootingTarget.get(), &b.transform());
  EXPECT_EQ(riflemen[1]->shootingTarget.get(), &b.transform());
  Walk(b, {80, 1, 0});
  Step(2);
  EXPECT_TRUE(sensor->targets.empty());
  EXPECT_FALSE(riflemen[0]->engaged);
  EXPECT_FALSE(riflemen[0]->animator->GetBool("isShooting"));
  const int shots = pool->bulletIndex;
  StepFor(2);
  EXPECT_EQ(pool->bulletIndex, shots);
}

// ---- rocketmen and antitank

class SharedSensorTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    pool = &BulletPool(30, nullptr, 60);
    card = &Card(2, 2);
    sensor = &SensorAt<RocketmanSensor>({0, 1, 0}, 20);
    for (int i = 0; i < 3; ++i) {
      RocketmanController& r = UnitAt<RocketmanController>({i * 1.5f - 1.5f, 1, 0}, "Rocketman");
      r.bulletManager = pool;
      r.cardController = card;
      r.attackSensor = sensor;
      r.gun = Gun(r);
      r.gunOutput = Muzzle(r);
      r.animator = &r.gameObject().AddComponent<Animator>(ShotSet());
      sensor->controllers.emplace_back(&r);
      units.push_back(&r);
    }
  }
  void ExpectAllOn(HealthControllerEnemy* e) {
    for (auto* u : units) EXPECT_EQ(u->shootingTarget.get(), e ? &e->transform() : nullptr);
  }
  BulletManagerSoldier* pool = nullptr;
  CardController* card = nullptr;
  RocketmanSensor* sensor = nullptr;
  std::vector<RocketmanController*> units;
};

TEST_F(SharedSensorTest, AllAimAtTheEarliestEnemyStillListed) {
  HealthControllerEnemy& a = Enemy({70, 1, 0});
  HealthControllerEnemy& b = Enemy({-70, 1, 0});
  Step();
  Walk(a, {0, 1, 10});
  Step(2);
  Walk(b, {4, 1, 12});
  Step(2);
  ExpectAllOn(&a);
  // B leaves while A is current: nothing changes.
  Walk(b, {-70, 1, 0});
  Step(2);
  ExpectAllOn(&a);
  Walk(b, {4, 1, 12});
  Step(2);
  // A dies: the first unit to see it untagged drops it, and all switch to B.
  Kill(a);
  Step(2);
  ExpectAllOn(&b);
  EXPECT_EQ(sensor->targets.size(), 1u);
  // A walks out alive in the other order: the switch is immediate.
  HealthControllerEnemy& c = Enemy({-70, 1, 0});
  Step();
  Walk(c, {-3, 1, 12});
  Step(2);
  ExpectAllOn(&b);
  Walk(b, {70, 1, 0});
  Step(2);
  ExpectAllOn(&c);
  Walk(c, {-70, 1, 0});
  Step(2);
  for (auto* u : units) EXPECT_FALSE(u->engaged);
}

TEST_F(SharedSensorTest, TheShotAnimationReleasesARoundWorthTheTypeDamageTimesTheLevel) {
  HealthControllerEnemy& a = Enemy({0, 1, 15});
  Step(2);
  StepFor(1.5f);
  // Each rocketman has played its shot once: three rounds of 25 x 2.
  EXPECT_EQ(pool->bulletIndex, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(pool->bullets[i]->GetComponent<ProjectileNeeds>()->damage, 50);
  EXPECT_FLOAT_EQ(Lost(a), 150);
  EXPECT_FALSE(units[0]->readyToShoot);
  // Nothing more until the four-second reload is over.
  StepFor(2);
  EXPECT_EQ(pool->bulletIndex, 3);
  StepFor(2.5f);
  EXPECT_EQ(pool->bulletIndex, 6);
}

TEST_F(SharedSensorTest, AReloadedUnitWaitsUntilItFacesItsTarget) {
  // Behind: a half turn at rate 5 takes well over a second.
  HealthControllerEnemy& a = Enemy({0, 1, -60});
  StepFor(1);  // reloads while idle
  EXPECT_TRUE(units[0]->readyToShoot);
  Walk(a, {0.5f, 1, -15});
  Step(2);
  ASSERT_TRUE(units[0]->engaged);
  EXPECT_FALSE(units[0]->animator->IsTriggerSet("shoot"));
  EXPECT_TRUE(units[0]->readyToShoot);
  StepFor(3);
  EXPECT_GT(pool->bulletIndex, 0);
  EXPECT_GT(Lost(a), 0);
}

TEST_F(UnitsTest, AntitankFlashesItsMuzzleAtEachShot) {
  BulletManagerSoldier& pool = BulletPool(4, nullptr, 60);
  CardController& card = Card(5, 1);
  AntitankSensor& sensor = SensorAt<AntitankSensor>({0, 1, 0}, 25);
  AntitankController& gun = UnitAt<AntitankController>({0, 1, 0});
  gun.bulletManager = &pool;
  gun.cardController = &card;
  gun.attackSensor = &sensor;
  gun.gunOutput = Muzzle(gun);
  gun.animator = &gun.gameObject().AddComponent<Animator>(ShotSet());
  GameObject& flash = Make("Flash", {0, 1.5f, 1}, &gun.transform());
  auto& ps = flash.AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.looping = false;
  ps.duration = 0.2f;
  gun.shootParticle = &ps;
  sensor.controllers.emplace_back(&gun);
  HealthControllerEnemy& a = Enemy({2, 1, 18});
  // Every round that leaves the barrel comes with a fresh flash.
  int shots = 0, flashes = 0;
  for (int frame = 0; frame < 60 * 9; ++frame) {
    const int before = pool.bulletIndex;
    if (ps.isPlaying()) ps.Stop(true);
    Step();
    if (pool.bulletIndex != before) {
      ++shots;
      flashes += ps.isPlaying();
    }
  }
  EXPECT_EQ(shots, 3);  // at 0 s, 4 s and 8 s
  EXPECT_EQ(flashes, shots);
  EXPECT_FLOAT_EQ(Lost(a), 150);
  // Without a target the shot does nothing at all.
  gun.AttackingState(false, nullptr);
  ps.Stop(true);
  gun.Shoot();
  EXPECT_EQ(pool.bulletIndex, 3);
  EXPECT_FALSE(ps.isPlaying());
}

// ---- machine guns

class MachineGunTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    pool = &BulletPool<BulletControllerMG>(40, nullptr, 100);
    sensor = &SensorAt<MachineGunSensor>({0, 1, 0}, 20);
    gun = &UnitAt<MachineGunController>({0, 1, 0});
    gun->bulletManager = pool;
    gun->gun = Gun(*gun);
    gun->gunOutput = Muzzle(*gun);
    gun->damage = 12;
    sensor->controller = gun;
  }
  BulletManagerSoldier* pool = nullptr;
  MachineGunSensor* sensor = nullptr;
  MachineGunController* gun = nullptr;
};

TEST_F(MachineGunTest, FiresAtOnceThenEveryFifteenHundredthsWithItsFixedDamage) {
  HealthControllerEnemy& a = Enemy({0, 1, 12});
  for (int frame = 0; frame < 5 && !gun->hasTarget; ++frame) Step();
  ASSERT_TRUE(gun->hasTarget);
  // The frame step follows the physics step that handed the target over: it fires at once.
  EXPECT_EQ(pool->bulletIndex, 1);
  // Frames of 0.04 s: the 0.15 s reload runs out on every fourth frame.
  Step(40, 0.04f);
  EXPECT_EQ(pool->bulletIndex, 11);
  StepFor(0.5f);
  EXPECT_FLOAT_EQ(Lost(a), 12.0f * static_cast<float>(pool->bulletIndex - 1));
}

TEST_F(MachineGunTest, StandsStillWhileTheMatchIsNotOn) {
  gm->gameIsRunning = false;
  HealthControllerEnemy& a = Enemy({12, 1, 0});
  Step();
  const Quaternion rest = gun->gun->rotation();
  StepFor(1);
  EXPECT_EQ(pool->bulletIndex, 0);
  EXPECT_LT(Quaternion::Angle(gun->gun->rotation(), rest), 0.01f);
  gm->gameIsRunning = true;
  StepFor(0.5f);
  EXPECT_GT(pool->bulletIndex, 0);
  EXPECT_GT(Quaternion::Angle(gun->gun->rotation(), rest), 45);
  // The target falls: the gun is freed and takes the next enemy inside.
  HealthControllerEnemy& b = Enemy({-8, 1, 8});
  Kill(a);
  Step(3);
  EXPECT_EQ(gun->shootingTarget.get(), &b.transform());
  EXPECT_TRUE(gun->hasTarget);
}

// ---- flames

class FlameTest : public UnitsTest {
 protected:
  // A burning volume in front of the unit, 8 long, inactive between pulses.
  GameObject& Damager(Transform& parent, float carried) {
    GameObject& d = Make("Damager", parent.position() + Vector3(0, 0, 5), &parent);
    auto& carrier = d.AddComponent<ProjectileNeeds>();
    carrier.damage = carried;
    auto& rb = d.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    auto& box = d.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {3, 3, 8};
    d.AddComponent<FlameDamager>().projectileNeeds = &carrier;
    d.SetActive(false);
    return d;
  }
  ParticleSystem& Flame(Transform& parent) {
    auto& ps = Make("Flame", parent.position(), &parent).AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    return ps;
  }
};

TEST_F(FlameTest, AFlameUnitPulsesItsLevelledDamageWhileItFacesItsTarget) {
  CardController& card = Card(6, 3);
  FlameguySensor& sensor = SensorAt<FlameguySensor>({0, 1, 0}, 9);
  FlameguyController& unit = UnitAt<FlameguyController>({0, 1, 0});
  unit.cardController = &card;
  unit.attackSensor = &sensor;
  unit.gun = Gun(unit);
  unit.shootTime = 1;
  unit.damager = &Damager(unit.transform(), 0);
  unit.flameParticle = &Flame(unit.transform());
  unit.animator = &unit.gameObject().AddComponent<Animator>(ShotSet());
  sensor.controllers.emplace_back(&unit);
  HealthControllerEnemy& a = Enemy({0.5f, 1, 5});
  HealthControllerEnemy& b = Enemy({-0.5f, 1, 7});
  Step(2);
  ASSERT_TRUE(unit.engaged);
  EXPECT_TRUE(unit.flameParticle->isPlaying());
  EXPECT_TRUE(unit.animator->GetBool("isShooting"));
  // 20 x level 3, into the volume's carrier, dealt to both at the first aligned frame.
  EXPECT_FLOAT_EQ(unit.damager->GetComponent<ProjectileNeeds>()->damage, 60);
  StepFor(0.2f);
  EXPECT_FLOAT_EQ(Lost(a), 60);
  EXPECT_FLOAT_EQ(Lost(b), 60);
  EXPECT_FALSE(unit.damager->activeSelf());  // a tenth of a second, then off
  StepFor(1.0f);
  EXPECT_FLOAT_EQ(Lost(a), 120);
  // Turned away: the flame burns on, the pulse clock stands still.
  unit.transform().SetEulerAngles({0, 180, 0});
  unit.gun->SetLocalRotation(Quaternion::identity());
  const float left = unit.shootDelta;
  Step();
  EXPECT_FLOAT_EQ(unit.shootDelta, left);
  EXPECT_TRUE(unit.flameIsOn);
  // The sensor empties: flame out and the pose dropped at once.
  Walk(a, {60, 1, 0});
  Walk(b, {-60, 1, 0});
  Step(2);
  EXPECT_FALSE(unit.engaged);
  EXPECT_FALSE(unit.flameIsOn);
  EXPECT_FALSE(unit.flameParticle->isPlaying());
  EXPECT_FALSE(unit.animator->GetBool("isShooting"));
}

TEST_F(FlameTest, AnEmplacementBurnsWithItsVolumesOwnDamage) {
  FlameThrowerSensor& sensor = SensorAt<FlameThrowerSensor>({0, 1, 0}, 9);
  FlameThrower& thrower = UnitAt<FlameThrower>({0, 1, 0});
  thrower.gun = Gun(thrower);
  thrower.damage = 999;  // carried for the scene only
  thrower.damager = &Damager(*thrower.gun, 15);
  thrower.flameParticle = &Flame(*thrower.gun);
  sensor.controller = &thrower;
  HealthControllerEnemy& a = Enemy({0, 1, 5});
  Step(3);
  ASSERT_TRUE(thrower.hasTarget);
  EXPECT_TRUE(thrower.flameisOn);
  StepFor(0.1f);
  EXPECT_FLOAT_EQ(Lost(a), 15);
  StepFor(0.5f);
  // A pulse every 0.15 s: four in the first 0.6 s or so, 15 each.
  EXPECT_GE(Lost(a), 45);
  EXPECT_FLOAT_EQ(std::fmod(Lost(a), 15.0f), 0);
  Walk(a, {60, 1, 0});
  Step(2);
  EXPECT_FALSE(thrower.flameisOn);
  EXPECT_FALSE(thrower.flameParticle->isPlaying());
}

// ---- rocket launchers

TEST_F(UnitsTest, ALauncherSendsItsRocketsInTurnAndTheyBurstThroughTheBlast) {
  Enabler& blasts = ExplosionPool(4, 3);
  CardController& card = Card(3, 2);
  RocketLauncherSensor& sensor = SensorAt<RocketLauncherSensor>({0, 1, 0}, 40);
  RocketLauncher& launcher = UnitAt<RocketLauncher>({0, 1, 0});
  launcher.cardController = &card;
  launcher.attackSensor = &sensor;
  launcher.holder = Gun(launcher);
  launcher.shootTime = 1.5f;
  for (int i = 0; i < 3; ++i) {
    GameObject& r =
        Make("Rocket", launcher.holder->position() + Vector3(i * 0.3f - 0.3f, 0.2f, 0.3f),
             launcher.holder.get());
    r.AddComponent<ProjectileNeeds>();
    auto& rc = r.AddComponent<RocketController>();
    rc.speed = 25;
    rc.turnSpeed = 6;
    rc.acceleration = 3;
    rc.goingUpTime = 0.3f;
    rc.rayDis = 1;
    rc.hitEnabler = &blasts;
    r.SetActive(false);
    launcher.realRockets.emplace_back(r);
  }
  sensor.controllers.emplace_back(&launcher);
  HealthControllerEnemy& a = Enemy({1, 1, 25});
  HealthControllerEnemy& beside = Enemy({2.5f, 1, 25});
  std::vector<int> order;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    const int before = launcher.rocketIndex;
    Step();
    if (launcher.rocketIndex != before) order.push_back(before);
  }
  // 0, 1, 2, 0 at one launch per 1.5 s.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(order[2], 2);
  EXPECT_EQ(order[3], 0);
  // Every rocket carried 30 x 2 and burst over both enemies: each blast hurt each once.
  const int bursts = static_cast<int>(Lost(beside) / 60);
  EXPECT_GE(bursts, 3);
  EXPECT_FLOAT_EQ(Lost(beside), 60.0f * bursts);
  EXPECT_FLOAT_EQ(Lost(a), Lost(beside));
}

}  // namespace
