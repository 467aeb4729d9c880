/*
 * Plays out the objects that surround the two armies on the battlefield and checks their visible
 * results. Every test places objects in a scene provided by VehicleFixture, advances simulated
 * time with Step or StepFor, and then reads public fields such as health, active state, material
 * or position. Objects that need several components are put together between BeginConstruction and
 * EndConstruction, so their fields are set before the first step runs. The base and the props have
 * their own fixtures with a builder each, and their loops destroy what they built before the next
 * pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleFixture.h"
#include "enemies/AreaDamagerEnemy.h"
#include "enemies/CarNavigationWithoutRigidbody.h"
#include "enemies/PieceController.h"
#include "enemies/PlayerBase.h"
#include "enemies/PointSensor.h"
#include "enemies/PropController.h"
#include "enemies/ScreamManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"
#include "scene/PropBuilder.h"

namespace {

using BattlefieldTest = VehicleFixture;

// From the blast's centre the first soldier is 1 unit away, the second about 2.2 and the third 9,
// against a radius of 4. Half a second covers many steps of overlap, so a health of exactly 1000 -
// 300 = 700 shows that each soldier inside is charged once and not once per step.
TEST_F(BattlefieldTest, AnEnemyBlastHurtsEverySoldierInItOnceAndOnlyAtFirst) {
  SoldierController& a = LandedSoldier({1, 1, 0});
  SoldierController& b = LandedSoldier({-2, 1, 1});
  SoldierController& outside = LandedSoldier({9, 1, 0});
  scene->BeginConstruction();
  GameObject& blast = Make("Blast", {0, 1, 0});
  blast.SetLayer(Layers::kEnemyBlast);
  // Kinematic, so the blast hangs where it was put, and a trigger, so it reports overlaps without
  // pushing the soldiers out of its radius.
  blast.AddComponent<Rigidbody>().isKinematic = true;
  blast.AddComponent<SphereCollider>().isTrigger = true;
  blast.GetComponent<SphereCollider>()->radius = 4;
  AreaDamagerEnemy& damager = blast.AddComponent<AreaDamagerEnemy>();
  damager.damage = 300;
  scene->EndConstruction();
  EXPECT_TRUE(damager.isDamaging);
  StepFor(0.5f);
  EXPECT_FLOAT_EQ(a.healthController->currentHealth, 700);
  EXPECT_FLOAT_EQ(b.healthController->currentHealth, 700);
  EXPECT_FLOAT_EQ(outside.healthController->currentHealth, 1000);
  // The window was open straight after construction and has closed by itself within the half
  // second.
  EXPECT_FALSE(damager.isDamaging);
  // Coming in after the window costs nothing.
  outside.transform().SetPosition({2, 1, 0});
  // At x = 2 the third soldier is well within the radius of 4, so only the closed window can
  // explain its full health.
  StepFor(0.2f);
  EXPECT_FLOAT_EQ(outside.healthController->currentHealth, 1000);
}

TEST_F(BattlefieldTest, AnEnemyBulletHurtsTheSoldierItMeetsAndStops) {
  SoldierController& soldier = LandedSoldier({0, 1, 10});
  GameObject& muzzle = Make("Muzzle", {0, 1, 0});
  // The shot takes the soldier's transform as its aim and the muzzle's as its start. The test
  // expects the pool to use its first bullet, which is why slot 0 is inspected below.
  bullets->ShootWithTheDamage(&soldier.transform(), &muzzle.transform(), 33);
  GameObject& bullet = *bullets->bullets[0];
  ASSERT_TRUE(bullet.activeSelf());
  StepFor(0.5f);
  EXPECT_FLOAT_EQ(soldier.healthController->currentHealth, 1000 - 33);
  EXPECT_FALSE(bullet.activeSelf());
  // The impact sparks where the bullet struck.
  ASSERT_TRUE(sparks->objects[0]->activeSelf());
  // The soldier's centre is at z = 10, so an impact near 9.6 lies on the side facing the muzzle.
  // The tolerance accepts 9.1 to 10.1.
  EXPECT_LT(std::fabs(sparks->objects[0]->transform().position().z - 9.6f), 0.5f);
}

// A base on a running match: ten tenths of health, a bar and looks to swap.
class PlayerBaseTest : public VehicleFixture {
 protected:
  // The designer's health is 10 while healthAmount is a fraction of it: 1 is full, and a hit of 2
  // leaves 0.8. The step lets the base start up before a test touches it.
  PlayerBase& Base() {
    VehicleData::Base values;
    values.health = 10;
    PlayerBase& base = VehicleTemplates::BuildBase(*scene, values, nullptr);
    Step();
    return base;
  }
};

TEST_F(PlayerBaseTest, TenHitsOfOneOrOneOfTenDestroyItAndLoseOnce) {
  // Both passes deal 10 in total, once as ten hits of 1 and once as a single hit of 10, so the end
  // must not depend on how the damage is divided.
  for (int hits : {10, 1}) {
    SCOPED_TRACE(hits);
    // Losing the base stops the match and a stopped match ignores damage, so the second pass has
    // to set it running again.
    gm->gameIsRunning = true;
    PlayerBase& base = Base();
    const float each = 10.0f / static_cast<float>(hits);
    // Stops one hit short of the end: nine hits in the first pass and none in the second. The hit
    // after the checks is therefore the fatal one in both.
    for (int i = 0; i < hits - 1; ++i) base.ReduceHealth(each);
    EXPECT_FALSE(base.isDead);
    if (hits > 1) {
      // Under attack it shows its bar and flashes.
      EXPECT_TRUE(base.healthCanvas->activeSelf());
      // Nine hits of 1 out of 10 leave a tenth. The comparison is loose because nine float
      // subtractions gather rounding error.
      EXPECT_NEAR(base.slider->value(), 0.1f, 1e-4f);
      EXPECT_EQ(base.renderes.front()->material, base.whiteMat);
      // The white flash is shorter than 0.15 seconds, so by now the normal material must be back.
      StepFor(0.15f);
      EXPECT_EQ(base.renderes.front()->material, base.normalMat);
    }
    base.ReduceHealth(each);
    EXPECT_TRUE(base.isDead);
    EXPECT_FALSE(base.healthCanvas->activeSelf());
    EXPECT_EQ(base.renderes.front()->material, base.deadMat);
    EXPECT_FALSE(gm->gameIsRunning);
    // The match stops at once, but the loss itself is only scheduled, so the pending call is what
    // can be observed here.
    EXPECT_TRUE(gm->IsInvoking("LoseWithDelay"));
    // Lost once: more damage changes nothing.
    gm->CancelInvoke();
    // The pending call has been cancelled, so a second loss would show up as a newly scheduled
    // one.
    base.ReduceHealth(5);
    EXPECT_FALSE(gm->IsInvoking("LoseWithDelay"));
    // The base is removed and a step is run so that the next pass starts with its own base alone.
    scene->Destroy(base.gameObject());
    Step();
  }
}

// The damage of 20 is twice the full health, so it would surely destroy the base if the match were
// still running.
TEST_F(PlayerBaseTest, DamageDuringADecidedMatchDoesNothing) {
  PlayerBase& base = Base();
  gm->gameIsRunning = false;
  base.ReduceHealth(20);
  EXPECT_FLOAT_EQ(base.healthAmount, 1);
  EXPECT_FALSE(base.isDead);
  EXPECT_FALSE(base.healthCanvas->activeSelf());
}

// The second request comes at 3 seconds. At 6.5 seconds the first request's four are long over,
// but only 3.5 have passed since the second, so the bar stays. At 7.2 seconds 4.2 have passed and
// it is gone, with the counter back at 0.
TEST_F(PlayerBaseTest, TheDisplayStaysFourSecondsAfterTheLatestRequest) {
  PlayerBase& base = Base();
  base.StartCoroutine(base.HealthCanvasState());
  EXPECT_TRUE(base.healthCanvas->activeSelf());
  StepFor(3);
  base.StartCoroutine(base.HealthCanvasState());
  StepFor(3.5f);
  EXPECT_TRUE(base.healthCanvas->activeSelf());
  StepFor(0.7f);
  EXPECT_FALSE(base.healthCanvas->activeSelf());
  EXPECT_FLOAT_EQ(base.showDelta, 0);
}

TEST_F(PlayerBaseTest, StrayEnemyFireWearsItDown) {
  PlayerBase& base = Base();
  // The base stands at z = 12, between the muzzle at 0 and the target at 20, so the bullet meets
  // it on the way to something else.
  base.transform().SetPosition({0, 0, 12});
  GameObject& target = Make("Target", {0, 1, 20});
  GameObject& muzzle = Make("Muzzle", {0, 1, 0});
  bullets->ShootWithTheDamage(&target.transform(), &muzzle.transform(), 2);
  StepFor(0.5f);
  EXPECT_FLOAT_EQ(base.healthAmount, 0.8f);
}

// One real prop of every kind, standing on the ground.
class PropTest : public VehicleFixture {
 protected:
  // Builds a prop of the given kind with a force of 6, which is the impulse the pieces are later
  // measured against. The step lets it start before it is struck.
  PropController& Prop(const std::string& kind, Vector3 at = {}, bool unhittable = false) {
    VehicleData::PropKind k;
    k.kind = kind;
    k.force = 6;
    k.unhittable = unhittable;
    GameObject& holder = Make("Field");
    PropController& prop = PropBuilder::Build(*scene, holder.transform(), k, at, 0);
    Step();
    return prop;
  }
  // Counts the pieces that physics still moves. A piece whose body is gone, has turned kinematic
  // or has fallen asleep is left out, so 0 means that everything has come to rest.
  static int Awake(const PropController& p) {
    int n = 0;
    for (const auto& rb : p.rayfireParts) n += rb && !rb->isKinematic && !rb->IsSleeping() ? 1 : 0;
    return n;
  }
};

TEST_F(PropTest, AHitShattersItOncePiecesFlyFromTheBurstCentreAndComeToRest) {
  for (const char* kind : VehicleData::kPropKinds) {
    SCOPED_TRACE(kind);
    PropController& prop = Prop(kind, {0, 0, 0});
    ASSERT_GE(prop.partsCount, 4);
    EXPECT_FALSE(prop.enableParent->activeSelf());
    // The positions are noted before the break, because the expected direction of flight starts
    // from where each piece stood and not from where it is after the step.
    std::vector<Vector3> before;
    for (const auto& rb : prop.rayfireParts) before.push_back(rb->transform().position());
    // Struck from the -x side at chest height: the burst centre is two units below the hitter.
    GameObject& hitter = Make("Hitter", {-2, 1.5f, 0});
    prop.ExplodeWithHit(&hitter.transform());
    // The hitter at (-2, 1.5, 0) gives a centre of (-2, -0.5, 0), so pieces are thrown upwards as
    // well as away. A piece that stood at (0, 1, 0) is offset by (2, 1.5, 0), of length 2.5, and
    // flies along (0.8, 0.6, 0).
    const Vector3 centre = hitter.transform().position() - Vector3(0, 2, 0);
    EXPECT_TRUE(prop.enableParent->activeSelf());
    EXPECT_FALSE(prop.disableParent->activeSelf());
    EXPECT_FALSE(prop.colliders.front()->enabled());
    // One short step only, so that gravity and collisions have hardly bent the flight when it is
    // measured.
    Step(1, 0.02f);
    for (size_t i = 0; i < prop.rayfireParts.size(); ++i) {
      const Rigidbody& rb = *prop.rayfireParts[i];
      const Vector3 away = (before[i] - centre).normalized();
      // Thrown along the line from the centre with the designer's impulse.
      EXPECT_GT(Vector3::Dot(rb.velocity().normalized(), away), 0.8f) << i;
      // An impulse changes speed by impulse divided by mass, so speed times mass gives the impulse
      // back whatever the piece weighs. With a force of 6 the accepted range is 4.5 to 7.5.
      EXPECT_NEAR(rb.velocity().magnitude() * rb.mass, prop.force, prop.force * 0.25f) << i;
    }
    // Pieces land and all freeze where they lie; those on the ground (not on another piece)
    // also drop their collider and their handler five seconds after touching it.
    StepFor(12);
    int dropped = 0;
    for (const auto& rb : prop.rayfireParts) {
      EXPECT_TRUE(rb->isKinematic);
      // The ground is at y = 0, and the margin allows a piece to have sunk in slightly.
      EXPECT_GE(rb->transform().position().y, -0.2f);
      const bool gone = rb->GetComponent<PieceController>() == nullptr;
      // The handler and the collider must go together: a piece has either lost both or kept both.
      EXPECT_EQ(gone, !rb->GetComponent<Collider>()->enabled());
      dropped += gone ? 1 : 0;
    }
    // Doubling the count avoids integer division rounding the half down: of seven pieces at least
    // four must have dropped theirs, not three.
    EXPECT_GE(dropped * 2, prop.partsCount);
    scene->Destroy(prop.gameObject());
    Step();
  }
}

TEST_F(PropTest, EnemyFireAndHitsOnAnUnhittablePropLeaveItStanding) {
  PropController& prop = Prop("crate");
  // The argument tells enemy fire (true) from any other explosion (false), and enemy fire must
  // leave even an ordinary crate whole.
  prop.Explode(true);
  EXPECT_FALSE(prop.broken());
  PropController& rock = Prop("rock", {10, 0, 0}, true);
  GameObject& hitter = Make("Hitter", {10, 1, -2});
  rock.ExplodeWithHit(&hitter.transform());
  EXPECT_FALSE(rock.broken());
  EXPECT_TRUE(rock.disableParent->activeSelf());
  // Its own explosion still breaks it, from its middle.
  rock.Explode(false);
  EXPECT_TRUE(rock.broken());
}

TEST_F(PropTest, SwingsBlastsAndThrownSoldiersBreakItButLandedSoldiersDoNot) {
  struct Case {
    const char* what;
    int layer;
    bool body;  // a flying body rather than a volume
    bool breaks;
  };
  // The four volumes share the same size, place and settings and differ only in layer, so the
  // layer alone decides whether the barrel breaks. The thrown soldier is the one case that arrives
  // as a solid moving body.
  const Case cases[] = {{"swing", Layers::kSoldierWeapon, false, true},
                        {"enemy blast", Layers::kEnemyBlast, false, true},
                        {"thrown soldier", Layers::kSoldier, true, true},
                        {"landed soldier", Layers::kLandedSoldier, false, false},
                        {"enemy body", Layers::kEnemy, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropController& prop = Prop("barrel", {0, 0, 0});
    scene->BeginConstruction();
    // The body starts above the barrel and has to fall onto it, while a volume overlaps it from
    // the start. With gravity of 9.81 a fall of five units takes about a second, which fits into
    // the 1.5 seconds run below.
    GameObject& other = Make("Other", c.body ? Vector3(0, 6, 0) : Vector3(0.5f, 1, 0));
    other.SetLayer(c.layer);
    Rigidbody& rb = other.AddComponent<Rigidbody>();
    rb.isKinematic = !c.body;
    SphereCollider& sphere = other.AddComponent<SphereCollider>();
    sphere.isTrigger = !c.body;
    sphere.radius = 0.5f;
    scene->EndConstruction();
    StepFor(1.5f);
    EXPECT_EQ(prop.broken(), c.breaks);
    scene->Destroy(prop.gameObject());
    scene->Destroy(other);
    Step();
  }
}

TEST_F(PropTest, AllFragmentsFreezeFiveSecondsAfterTheBreakEvenInTheAir) {
  PropController& prop = Prop("crate");
  // Nothing to land on: the pieces fall, and the prop's own timer stops them all.
  scene->Destroy(*scene->Find("Ground"));
  Step();
  prop.Explode(false);
  StepFor(4.9f);
  // The two checks, at 4.9 and 5.1 seconds, close in on the five-second mark from both sides. Up
  // to it every piece must still be moving.
  EXPECT_EQ(Awake(prop), prop.partsCount);
  StepFor(0.2f);
  EXPECT_EQ(Awake(prop), 0);
}

TEST_F(BattlefieldTest, APieceTouchingTheGroundThriceFreezesFiveSecondsAfterTheFirstTouch) {
  scene->BeginConstruction();
  GameObject& piece = Make("Piece", {0, 3, 0});
  piece.SetLayer(Layers::kDebris);
  Rigidbody& rb = piece.AddComponent<Rigidbody>();
  piece.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  piece.AddComponent<PieceController>();
  scene->EndConstruction();
  // Falls, touches, is thrown up twice more within the five seconds.
  float firstTouch = -1;
  int throws = 0;
  // The handler removing itself is the sign that the piece has frozen. The limit of 10 seconds
  // ends the loop if that never happens, and the time check below then fails.
  while (Time::time() < 10 && piece.GetComponent<PieceController>()) {
    Step();
    // A box half a unit high rests with its centre at 0.25, so a height under 0.3 means that it
    // has reached the ground.
    if (firstTouch < 0 && piece.transform().position().y < 0.3f) firstTouch = Time::time();
    // The throws come 1 and 2.5 seconds after the first touch. With gravity of 9.81 a throw at
    // speed 6 lasts about 1.2 seconds, so the piece lands again twice before the five are over.
    if (firstTouch >= 0 && throws < 2 && Time::time() > firstTouch + 1 + throws * 1.5f) {
      rb.SetVelocity({0, 6, 0});
      ++throws;
    }
  }
  ASSERT_GE(firstTouch, 0);
  EXPECT_EQ(throws, 2);
  // The later touches must not start the count again: the freeze is timed from the first one.
  EXPECT_NEAR(Time::time(), firstTouch + 5, 0.1f);
  EXPECT_TRUE(rb.isKinematic);
  EXPECT_FALSE(piece.GetComponent<Collider>()->enabled());
}

TEST_F(BattlefieldTest, TheShoutsComeInTurn) {
  GameObject& g = Make("Shouts");
  ScreamManager& shouts = g.AddComponent<ScreamManager>();
  std::vector<GameObject*> fx;
  for (int i = 0; i < 3; ++i) {
    fx.push_back(&Make("Shout", {}, &g.transform()));
    // The effects start switched off, so finding them active at the end proves that EnableObject
    // turned each one on.
    fx.back()->SetActive(false);
    shouts.objects.emplace_back(*fx.back());
  }
  Step();
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    // The index is read before the call, so it names the object about to be shown. Five calls over
    // three objects wrap round to give 0, 1, 2, 0, 1.
    order.push_back(shouts.index);
    shouts.EnableObject();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
  for (GameObject* f : fx) EXPECT_TRUE(f->activeSelf());
}

TEST_F(BattlefieldTest, ThePointSensorMarksPointsOnceAndReleasesThem) {
  scene->BeginConstruction();
  GameObject& sensor = Make("PointSensor", {0, 1, 0});
  sensor.AddComponent<Rigidbody>().isKinematic = true;
  sensor.AddComponent<SphereCollider>().isTrigger = true;
  sensor.GetComponent<SphereCollider>()->radius = 2;
  PointSensor& ps = sensor.AddComponent<PointSensor>();
  scene->EndConstruction();
  GameObject& point = Make("Point", {1, 1, 0});
  point.SetTag("Reachable");
  point.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
  Step(3);
  // The point is 1 unit from a sensor of radius 2. Changing its tag is what marks it, and it also
  // keeps the point from being listed again on a later entry.
  EXPECT_EQ(point.tag(), "Unreachable");
  ASSERT_EQ(ps.points.size(), 1u);
  // Out and in again: already marked, not listed twice.
  point.transform().SetPosition({9, 1, 0});
  Step(3);
  point.transform().SetPosition({1, 1, 0});
  Step(3);
  EXPECT_EQ(ps.points.size(), 1u);
  // Releasing gives the points their tag back, empties the list and switches the sensor's own
  // object off.
  ps.MakePointsReachable();
  EXPECT_EQ(point.tag(), "Reachable");
  EXPECT_TRUE(ps.points.empty());
  EXPECT_FALSE(sensor.activeSelf());
}

TEST_F(BattlefieldTest, TheStandAloneCarHeadsForItsTargetOnTheGround) {
  GameObject& target = Make("Target", {20, 0, 20});
  GameObject& car = Make("Car", {0, 3, 0});
  CarNavigationWithoutRigidbody& nav = car.AddComponent<CarNavigationWithoutRigidbody>();
  nav.target = &target.transform();
  StepFor(4);
  const Vector3 p = car.transform().position();
  // Ground at y = 0: it rides 0.2 above it, and has turned and driven towards the target.
  EXPECT_NEAR(p.y, 0.2f, 1e-3f);
  // The car starts out facing +z and gains x only as it turns, so less is asked of x than of z
  // although the target lies on the diagonal.
  EXPECT_GT(p.x, 2);
  EXPECT_GT(p.z, 8);
  EXPECT_GT(Vector3::Dot(car.transform().forward(), Vector3(1, 0, 1).normalized()), 0.8f);
}

}  // namespace

namespace {

TEST_F(BattlefieldTest, ASelfBuildingBulletPoolWaitsThenAddsOneBulletAFrame) {
  scene->BeginConstruction();
  GameObject& g = Make("Pool");
  BulletManagerEnemy& pool = g.AddComponent<BulletManagerEnemy>();
  pool.singleObject = true;
  pool.totalBullets = 5;
  pool.creationDelay = 0.5f;
  // The template is inactive, so the bullets made from it wait unseen until they are fired.
  pool.theObject = Template("Bullet", [](Scene& s) -> GameObject& {
    GameObject& b = s.CreateObject("Bullet");
    b.AddComponent<BulletControllerEnemy>();
    b.SetActive(false);
    return b;
  });
  scene->EndConstruction();
  GameObject& target = Make("Target", {0, 1, 10});
  GameObject& muzzle = Make("Muzzle", {0, 1, 0});
  // Just short of the creation delay of 0.5 seconds, so the pool must still be empty.
  StepFor(0.45f);
  EXPECT_TRUE(pool.bullets.empty());
  // A shot before the pool is filled fires nothing and does not move the turn on.
  pool.ShootWithTheDamage(&target.transform(), &muzzle.transform(), 5);
  EXPECT_EQ(pool.bulletIndex, 0);
  StepFor(0.1f);
  // At 0.55 seconds the filling has begun but is not finished, which rules out a pool that makes
  // all five in one frame.
  const size_t early = pool.bullets.size();
  EXPECT_GE(early, 1u);
  EXPECT_LT(early, 5u);
  // At least one bullet exists, so at most four are missing, and six frames at one bullet each are
  // enough.
  Step(6);
  ASSERT_EQ(pool.bullets.size(), 5u);
  for (const auto& b : pool.bullets) EXPECT_EQ(b->transform().parent(), &g.transform());
}

}  // namespace
