// The power-up components on small scenes: the stone's curve, the clocks and pools of the gun
// and the barrage, the harmless shot, the laser sight, the recoil and the mine purchase.
#include <string>

#include "../support/BattleFixture.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "powerups/AdsController.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStone.h"
#include "powerups/BulletPlayerNoDamage.h"
#include "powerups/LaserSensor.h"
#include "powerups/MinePlaceFinder.h"
#include "powerups/MinePowerup.h"
#include "powerups/PlayerRocket.h"

namespace {

// Each test builds a small scene, steps it in frames of a sixtieth of a second and reads the
// component's public state afterwards. Components that start work on being switched on are added
// to an inactive object, given their fields, and only then activated, because activation already
// takes the start position or writes the clock label. Pools fill over the following frames, so
// tests that fire from one step past the fill first. Shots share one bare template, and the damage
// found on them shows what the launcher put there.
class PowerupComponents : public BattleFixture {
 protected:
  // The base fixture goes first. The 720 x 1280 screen is what makes pixel {360, 640} its middle
  // in the aiming test.
  void SetUp() override {
    BattleFixture::SetUp();
    Input::Reset();
    Screen::SetSize(720, 1280);
  }
  // Input is reset here as well because the gun test leaves its pointer pressed, which would
  // otherwise outlast the test.
  void TearDown() override {
    Input::Reset();
    BattleFixture::TearDown();
  }
  // A template of a plain projectile carrying its damage.
  static Template Shot() {
    return Template("Shot", [](Scene& s) -> GameObject& {
      GameObject& g = s.CreateObject("Shot");
      g.AddComponent<ProjectileNeeds>();
      g.SetActive(false);
      return g;
    });
  }
  Text& Label() { return Make("Label").AddComponent<Text>(); }
  Camera& MakeCamera(Vector3 at) {
    GameObject& c = Make("Camera", at);
    return c.AddComponent<Camera>();
  }
};

TEST_F(PowerupComponents, TheStoneFliesItsCurveInOneSecondAndStaysAtTheEnd) {
  GameObject& target = Make("Target", {10, 0, 0});
  GameObject& s = Make("Stone");
  s.SetActive(false);
  AirStone& stone = s.AddComponent<AirStone>();
  stone.target = &target;
  s.SetActive(true);
  // Read before any frame has run: switching the stone on is what records where it starts.
  EXPECT_EQ(stone.startPos, Vector3(0, 0, 0));
  StepFor(0.5f);
  // Halfway along the chord and halfway up to the control point: one unit above the line.
  EXPECT_NEAR(s.transform().position().x, 5, 0.2f);
  // One frame moves the stone about 0.17 along x, but next to the top of the curve hardly at all
  // in y, so the height can be held to a tighter tolerance.
  EXPECT_NEAR(s.transform().position().y, 1, 0.02f);
  StepFor(0.5f);
  Step();  // sixty frame times add up to a hair under one second
  EXPECT_GE(stone.t, 1);
  EXPECT_LT(Vector3::Distance(s.transform().position(), target.transform().position()), 1e-4f);
  // The time runs on past the end here; the stone must hold at the target instead of following the
  // curve beyond it.
  StepFor(0.5f);
  EXPECT_LT(Vector3::Distance(s.transform().position(), target.transform().position()), 1e-4f);
  // The control point weighs 2 * 0.5 * 0.5 = 0.5 at the middle, so its height of 2 lifts the path
  // by 1. This checks the formula without any frame rounding.
  EXPECT_NEAR(AirStone::PathPoint({0, 0, 0}, {10, 0, 0}, {0, 2, 0}, 0.5f).y, 1, 1e-5f);
}

TEST_F(PowerupComponents, TheBarrageFiresAtOnceThenEveryShootTimeCyclesItsPoolAndStopsAtTheEnd) {
  GameObject& b = Make("Battery", {0, 2, 0});
  b.transform().SetEulerAngles({0, 90, 0});  // facing +x
  b.SetActive(false);
  PlayerRocket& barrage = b.AddComponent<PlayerRocket>();
  barrage.totalBullets = 60;
  barrage.shootTime = 0.1f;
  barrage.damage = 77;
  barrage.theObject = Shot();
  Text& label = Label();
  barrage.remainTimeText = &label;
  b.SetActive(true);
  EXPECT_EQ(label.text(), "10s");
  Step(61);  // the pool, one rocket a frame
  ASSERT_EQ(barrage.bullets.size(), 60u);
  // The clock runs while the pool fills, before any shooting: 61 frames leave about 8.98 s, and
  // the label drops the fraction.
  EXPECT_EQ(label.text(), "8s");
  barrage.ShootingState(true);
  Step();
  EXPECT_EQ(barrage.bulletIndex, 1) << "the first rocket leaves at once";
  GameObject& first = *barrage.bullets[0];
  EXPECT_TRUE(first.activeSelf());
  EXPECT_EQ(first.GetComponent<ProjectileNeeds>()->damage, 77);
  // The battery's yaw of 90 degrees turns forward from +z to +x, and the rocket must leave with
  // that heading from the battery's own position.
  EXPECT_LT(Vector3::Distance(first.transform().forward(), {1, 0, 0}), 1e-4f);
  EXPECT_EQ(first.transform().position(), Vector3(0, 2, 0));
  // 60 launches take 59 more shootTimes; the 61st reuses the first rocket.
  first.SetActive(false);
  // A shootTime of 0.1 s is about 6 frames, so 7 per launch leaves slack. Even if both loops ran
  // to their limits, the test would be at about 542 frames, or 9 s, still inside the ten-second
  // clock.
  for (int i = 0; i < 60 * 7 && barrage.bulletIndex != 0; ++i) Step();
  // Index 0 means the last rocket has gone and the first is next. It was switched off by hand, so
  // only a new launch can switch it on again.
  EXPECT_FALSE(first.activeSelf());
  for (int i = 0; i < 60 && barrage.bulletIndex != 1; ++i) Step();
  EXPECT_EQ(barrage.bulletIndex, 1);
  EXPECT_TRUE(first.activeSelf());
  // The clock: below 0.1 s firing stops and the label reads 0s.
  StepFor(10 - static_cast<float>(Time::time()) + 0.05f);
  EXPECT_FALSE(barrage.isShooting);
  EXPECT_EQ(label.text(), "0s");
  const int index = barrage.bulletIndex;
  barrage.ShootingState(true);
  // Twenty frames are over three shootTimes, long enough for a request that still counted to move
  // the index.
  Step(20);
  EXPECT_EQ(barrage.bulletIndex, index) << "a request on a spent clock is cancelled";
}

TEST_F(PowerupComponents, TheGunAimsFarAlongThePointerRayAtTheSkyAndCyclesItsShots) {
  Camera& camera = MakeCamera({0, 5, 0});
  GameObject& g = Make("Gun", {0, 4, 0});
  g.SetActive(false);
  AirArrow& gun = g.AddComponent<AirArrow>();
  gun.totalBullets = 3;
  gun.shootTime = 0.2f;
  gun.theObject = Shot();
  gun.cameraMain = &camera;
  gun.shootMask = Physics::kAllLayers;
  // Set before the gun first runs; the gun takes its damage from here, the third entry in this
  // scene.
  gm->cardDamages = {10, 20, 33};
  g.SetActive(true);
  Step(4);
  ASSERT_EQ(gun.bullets.size(), 3u);
  EXPECT_EQ(gun.theDamage, 33);
  // Nothing under the screen's middle: the aim point lies 1000 units along the ray.
  const Vector3 aim = AirArrow::AimPoint(camera, {360, 640}, Physics::kAllLayers);
  EXPECT_LT(Vector3::Distance(aim, {0, 5, 1000}), 0.01f);
  Input::SetPointer({360, 640}, true);
  // No frame passes between these calls, so shootTime does not hold back a direct Shoot. The index
  // goes 0, 1, 2, 0 and ends at 1.
  for (int i = 0; i < 4; ++i) {
    // Shoot moves the index on, so the slot it is about to use has to be read first.
    const int before = gun.bulletIndex;
    gun.Shoot();
    GameObject& shot = *gun.bullets[before];
    EXPECT_TRUE(shot.activeSelf());
    EXPECT_EQ(shot.GetComponent<ProjectileNeeds>()->damage, 33);
    // A dot product of unit vectors above 0.9999 means the two directions are within about 0.8
    // degrees.
    EXPECT_GT(
        Vector3::Dot(shot.transform().forward(), (aim - g.transform().position()).normalized()),
        0.9999f);
  }
  EXPECT_EQ(gun.bulletIndex, 1) << "the fourth shot of three reused the first";
}

TEST_F(PowerupComponents, AHarmlessShotShowsItsImpactWithoutArmingIt) {
  GameObject& wall = Make("Wall", {0, 0, 5});
  wall.SetTag("Enemy");
  // The wall is 1 deep around z = 5, so its near face is at 4.5, where the impact has to appear.
  wall.AddComponent<BoxCollider>().size = {4, 4, 1};
  GameObject& pool = Make("Impacts");
  Enabler& impacts = pool.AddComponent<Enabler>();
  GameObject& spark = Make("Spark", {}, &pool.transform());
  spark.AddComponent<ProjectileNeeds>().damage = 5;
  spark.SetActive(false);
  impacts.objects = {&spark};
  impacts.totalObject = 1;
  GameObject& s = Make("Shot");
  BulletPlayerNoDamage& shot = s.AddComponent<BulletPlayerNoDamage>();
  shot.bulletspeed = 20;
  shot.rayDis = 1;
  shot.hitEnabler = &impacts;
  shot.layerMask = Physics::kAllLayers;
  Step();
  // At speed 20 half a second would cover 10 units, well past the wall.
  StepFor(0.5f);
  EXPECT_FALSE(s.activeSelf());
  EXPECT_TRUE(spark.activeSelf());
  EXPECT_NEAR(spark.transform().position().z, 4.5f, 0.01f);
  // The impact keeps the damage it had before the hit; the shot writes none of its own into it.
  EXPECT_EQ(spark.GetComponent<ProjectileNeeds>()->damage, 5);
}

TEST_F(PowerupComponents, TheLaserHeadSitsOnWhatTheSightMeetsOrFarAhead) {
  GameObject& sight = Make("Sight");
  GameObject& head = Make("Head");
  LaserSensor& laser = sight.AddComponent<LaserSensor>();
  laser.layerMask = Physics::kAllLayers;
  laser.laserHead = &head;
  Step();
  // With nothing in the way the head is placed 500 units ahead of the sight.
  EXPECT_LT(Vector3::Distance(head.transform().position(), {0, 0, 500}), 1e-3f);
  // Centred at 12 and 2 deep, the wall meets the sight at z = 11.
  Make("Wall", {0, 0, 12}).AddComponent<BoxCollider>().size = {4, 4, 2};
  Step();
  EXPECT_LT(Vector3::Distance(head.transform().position(), {0, 0, 11}), 1e-3f);
}

TEST_F(PowerupComponents, TheRecoilKicksTheModelBackAndItEasesToRest) {
  GameObject& g = Make("Gun");
  GameObject& model = Make("Model", {}, &g.transform());
  model.transform().SetLocalPosition({0.5f, 0, 1});
  AdsController& ads = g.AddComponent<AdsController>();
  ads.gunTransform = &model;
  Step();
  ads.ApplyKickback();
  EXPECT_NEAR(model.transform().localPosition().z, 0.9f, 1e-4f);
  // The kick pitches the model by -5 degrees, which reads as 355. Both checks come before any
  // frame, so the kick acts within the call.
  EXPECT_NEAR(model.transform().localEulerAngles().x, 355, 1e-2f);
  StepFor(2);
  // The rest position is away from the origin, so easing back to zero instead of to the model's
  // own place would fail.
  EXPECT_LT(Vector3::Distance(model.transform().localPosition(), {0.5f, 0, 1}), 1e-3f);
  EXPECT_LT(Quaternion::Angle(model.transform().localRotation(), Quaternion::identity()), 0.05f);
}

TEST_F(PowerupComponents, AMinePurchaseCostsItsPriceEvenWhereTheLevelHasNoPlaces) {
  // The price is 20: 20 coins pay it exactly, while 19 are one short and must leave both the coins
  // and the markers untouched.
  struct Case {
    int places;
    int coins;
    int left;
    int shown;
  } cases[] = {{0, 20, 0, 0}, {2, 20, 0, 2}, {2, 19, 19, 0}};
  for (const Case& c : cases) {
    GameObject& finderObj = Make("Places");
    for (int i = 0; i < c.places; ++i) Make("Place", {3.0f * i, 0, 60}, &finderObj.transform());
    MinePlaceFinder& finder = finderObj.AddComponent<MinePlaceFinder>();
    MinePowerup& mines = Make("Mines").AddComponent<MinePowerup>();
    mines.gameManager = gm;
    mines.placeFinder = {&finder};
    // Three markers for at most two places, so the number shown follows the places and not the
    // markers.
    for (int i = 0; i < 3; ++i) {
      GameObject& marker = Make("Marker");
      marker.SetActive(false);
      mines.mineParticles.push_back(&marker.transform());
    }
    // The game manager is shared by all the rows, so the coins are set afresh for each.
    gm->coinCount = c.coins;
    Step();  // the finder collects its places on its first frame
    mines.MinePowerupBtn();
    EXPECT_EQ(gm->coinCount, c.left) << c.places << " " << c.coins;
    EXPECT_EQ(mines.shownMarkers(), c.shown) << c.places << " " << c.coins;
    if (c.shown > 0) {
      // The second place is at x = 3 on the ground, and its marker stands 0.5 above it.
      EXPECT_EQ(mines.mineParticles[1]->position(), Vector3(3, 0.5f, 60));
    }
  }
}

}  // namespace

namespace {

TEST_F(PowerupComponents, AGunSwitchedOffWhileItsPoolFillsFinishesThePoolAtTheNextSwitchOn) {
  GameObject& g = Make("Gun");
  g.SetActive(false);
  AirArrow& gun = g.AddComponent<AirArrow>();
  gun.totalBullets = 10;
  gun.theObject = Shot();
  g.SetActive(true);
  Step(3);
  g.SetActive(false);  // the wave ended at once
  Step(5);
  const size_t made = gun.bullets.size();
  EXPECT_LT(made, 10u);
  g.SetActive(true);
  // Twelve frames would be enough even for a whole pool of ten at one shot a frame.
  Step(12);
  // Shots made before the switch-off count towards the total; a second full fill on top of them
  // would overshoot ten.
  EXPECT_EQ(gun.bullets.size(), 10u);
}

}  // namespace
