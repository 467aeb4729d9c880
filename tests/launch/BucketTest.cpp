/*
 * Steps a small scene frame by frame to check the way of a soldier from the ground into the
 * catapult bucket, the wait that arms the catapult, and the flight and landing after a throw. The
 * base fixture supplies a spoon with seats and a waypoint over the rim; the landing fixture adds a
 * ground, a dust pool and the dirt mark. Soldiers come from one builder, and the thrown ones are
 * that same soldier put on the spoon and let go with a chosen velocity. Game state such as the
 * seat list, the missing count and the wave list lives in the shared `gm`, so tests set it before
 * they start a coroutine.
 */
#include <gtest/gtest.h>

#include "effects/AppearController.h"
#include "effects/Enabler.h"
#include "launch/CameraHolder.h"
#include "launch/CatapultController.h"
#include "platform/anim/CatapultClips.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/RectTransform.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

namespace {

// Used both as the ground's layer number and, shifted, as the soldiers' ray mask; the two must
// agree or a falling soldier never finds the ground.
constexpr int kGroundLayer = 8;

class BucketTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    spoon = &Make("Spoon", {0, 3, 8});
    top = &Make("BucketTop", {0, 4, 6});
    // The seats stand at x = -1, 0 and 1 as children of the spoon, so seat 1 is the middle one.
    for (int i = 0; i < 3; ++i)
      gm->bucketPlaces.emplace_back(&Make("Seat", {-1.0f + i, 3.5f, 8}, &spoon->transform()));
  }

  // `seat` is an index into `gm->bucketPlaces`, so it must stay within the three seats made in
  // SetUp.
  SoldierController& Walker(Vector3 at, int seat) {
    SoldierController& s = SoldierKit::Build(*scene, at);
    s.bucketPlaceIndex = seat;
    s.spoonParent = &spoon->transform();
    s.bucketTop = &top->transform();
    return s;
  }

  GameObject* spoon = nullptr;
  GameObject* top = nullptr;
};

TEST_F(BucketTest, WalksAsideThenOverTheRimIntoItsSeat) {
  // Two are missing so that one arrival leaves 1, which shows that a soldier is counted once.
  gm->bucketNeedCount = 2;
  SoldierController& s = Walker({0, 1, -6}, 1);
  s.StartCoroutine(s.MoveToBucket());
  Step();
  EXPECT_TRUE(s.thisAnimator->GetBool("isRunning"));
  // A soldier at x = 0 steps toward +2 first, never toward -2.
  float nearRight = 1e9f, nearLeft = 1e9f, nearTop = 1e9f;
  const Transform* seat = &gm->bucketPlaces[1]->transform();
  // Taking the spoon as parent marks the end of the walk. The clock limit keeps a soldier that
  // never arrives from hanging the test; the assertion on the parent then reports it.
  while (s.transform().parent() != &spoon->transform() && Time::time() < 20) {
    const Vector3 p = s.transform().position();
    nearRight = std::min(nearRight, Vector3::Distance(p, {2, 1, 1}));
    nearLeft = std::min(nearLeft, Vector3::Distance(p, {-2, 1, 1}));
    nearTop = std::min(nearTop, Vector3::Distance(p, top->transform().position()));
    Step();
  }
  EXPECT_LE(nearRight, 0.3f);
  // Straight legs through the right-hand point pass the left-hand one at nearly 4 units, so 1
  // leaves plenty of room.
  EXPECT_GT(nearLeft, 1.0f);
  EXPECT_LE(nearTop, 0.3f + 0.2f);  // the last step may stop just short of or past the goal
  ASSERT_EQ(s.transform().parent(), &spoon->transform());
  EXPECT_LE(Vector3::Distance(s.transform().position(), seat->position()), 0.3f);
  // Seated: counted off the bucket and listed with the wave.
  EXPECT_EQ(gm->bucketNeedCount, 1);
  ASSERT_EQ(gm->currentSoldiers.size(), 1u);
  EXPECT_EQ(gm->currentSoldiers[0].get(), &s.gameObject());
  EXPECT_FALSE(s.thisAnimator->GetBool("isRunning"));
  // It settles upright, facing the battlefield.
  StepFor(1.1f);
  // The sign is dropped because q and -q are the same rotation. A dot of 0.99 allows about 16
  // degrees of error.
  EXPECT_GT(std::abs(Quaternion::Dot(s.transform().rotation(), Quaternion::identity())), 0.99f);
  const Vector3 settled = s.transform().position();
  // Another half second with an exactly equal position shows that the settling has ended and is
  // not just slow.
  StepFor(0.5f);
  EXPECT_EQ(s.transform().position(), settled);
}

TEST_F(BucketTest, TheBucketViewWaitsAtLeastASecondThenArmsTheCatapult) {
  GameObject& rig = Make("Rig", {0, 10, -10});
  auto& holder = rig.AddComponent<CameraHolder>();
  holder.bucketView = &Make("BucketView", {0, 6, 2}).transform();
  gm->cameraHolder = &holder;
  GameObject& catapult = Make("Catapult", {0, 0, 8});
  Make("Lever", {}, &catapult.transform());
  auto& animator =
      catapult.AddComponent<Animator>(CatapultClips::ArmController("Lever", {0, 0, 40}));
  gm->catapultController = &catapult.AddComponent<CatapultController>();
  gm->bucketNeedCount = 0;  // already full
  gm->StartCoroutine(gm->WaitForFillingBucket());
  // The checks at 0.98 s and 1.03 s bracket the one-second minimum, which holds although the
  // bucket is full from the start.
  StepFor(0.98f);
  EXPECT_EQ(rig.transform().position(), Vector3(0, 10, -10));
  EXPECT_FALSE(animator.GetBool("Active"));
  StepFor(0.05f);
  EXPECT_TRUE(animator.GetBool("Active"));
  Step(3);
  EXPECT_NE(rig.transform().position(), Vector3(0, 10, -10));
}

TEST_F(BucketTest, TheBucketWaitHoldsWhileSoldiersAreMissing) {
  GameObject& catapult = Make("Catapult");
  Make("Lever", {}, &catapult.transform());
  auto& animator =
      catapult.AddComponent<Animator>(CatapultClips::ArmController("Lever", {0, 0, 40}));
  gm->catapultController = &catapult.AddComponent<CatapultController>();
  gm->bucketNeedCount = 2;
  gm->StartCoroutine(gm->WaitForFillingBucket());
  // Three seconds is well past the minimum wait, so only the missing count can still hold the
  // catapult back.
  StepFor(3);
  EXPECT_FALSE(animator.GetBool("Active"));
  gm->bucketNeedCount = 0;
  Step(2);
  EXPECT_TRUE(animator.GetBool("Active"));
}

// ---------------------------------------------------------------- flight and landing

class LandingTest : public BucketTest {
 protected:
  void SetUp() override {
    BucketTest::SetUp();
    GameObject& ground = Make("Ground", {0, -5, 0});
    ground.SetTag("Ground");
    ground.SetLayer(kGroundLayer);
    // Ten high and centred on y = -5, the box has its top face at y = 0.
    ground.AddComponent<BoxCollider>().size = {400, 10, 400};
    GameObject& pool = Make("LandDust");
    land = &pool.AddComponent<Enabler>();
    for (int i = 0; i < 2; ++i) {
      GameObject& puff = Make("Puff", {}, &pool.transform());
      puff.SetActive(false);
      land->objects.emplace_back(puff);
    }
    // Set by hand, so it has to follow the number of puffs added in the loop above.
    land->totalObject = 2;
    dirt = &Make("DirtLand");
    dirt->SetActive(false);
    gm->dirtLandEffect = dirt;
  }
  // A seated soldier thrown from `at` with velocity `v`.
  SoldierController& Thrown(Vector3 at, Vector3 v) {
    SoldierController& s = Walker(at, 0);
    // A bit mask, not a layer number: layer 8 becomes 1 << 8 = 256.
    s.groundLayer = 1u << kGroundLayer;
    s.landEffects = land;
    s.windEffect = &Make("Wind", {}, &s.transform());
    s.windEffect->SetActive(false);
    // Keeping the world pose leaves the soldier at `at` although its new parent is elsewhere.
    s.transform().SetParent(&spoon->transform(), true);
    // Throw comes before the velocity because it ends the kinematic state; the velocity set
    // afterwards is the one the flight starts with.
    s.Throw();
    s.rb->SetVelocity(v);
    return s;
  }
  // Gives up silently when the clock reads 20, counted from the clock's start and not from this
  // call, so callers must check `landed` themselves.
  void StepUntilLanded(SoldierController& s) {
    while (!s.landed && Time::time() < 20) Step(1, 0.02f);
  }

  Enabler* land = nullptr;
  GameObject* dirt = nullptr;
};

TEST_F(LandingTest, ThrowFreesTheSoldierIntoTheAir) {
  SoldierController& s = Thrown({0, 4, 8}, {});
  EXPECT_EQ(s.transform().parent(), nullptr);
  EXPECT_EQ(s.transform().position(), Vector3(0, 4, 8));
  EXPECT_FALSE(s.rb->isKinematic);
  EXPECT_TRUE(s.windEffect->activeSelf());
  EXPECT_TRUE(s.thisAnimator->GetBool("inAir"));
}

TEST_F(LandingTest, DivesWhileFallingAndStraightensNearTheGround) {
  SoldierController& s = Thrown({0, 30, 8}, {0, -1, 6});
  // Without gravity the fall stays at 1 unit per second, so after a second the soldier is still
  // near y = 29 and far from the ground.
  s.rb->useGravity = false;
  StepFor(1.0f, 0.02f);
  // Head first, still high: forward points down.
  EXPECT_LT(s.transform().forward().y, -0.9f);
  EXPECT_FALSE(s.closeToGround);
  s.rb->useGravity = true;
  float deepest = 0;
  while (!s.closeToGround && Time::time() < 20) {
    deepest = std::min(deepest, s.transform().forward().y);
    Step(1, 0.02f);
  }
  // A forward y of -1 is straight down; -0.95 is within about 18 degrees of it.
  EXPECT_LT(deepest, -0.95f);
  // The ray found the ground two units below; from now it straightens instead of diving.
  s.rb->SetVelocity({0, -1, 0});
  // At 1 unit per second the next 0.3 s uses only 0.3 of the two units left, which gives time to
  // watch the turn before touchdown.
  s.rb->useGravity = false;
  const float atRay = s.transform().forward().y;
  StepFor(0.3f, 0.02f);
  ASSERT_FALSE(s.landed);
  EXPECT_GT(s.transform().forward().y, atRay + 0.3f);
  s.rb->useGravity = true;
  StepUntilLanded(s);
  EXPECT_TRUE(s.landed);
}

TEST_F(LandingTest, RisingSoldiersTurnUpright) {
  SoldierController& s = Thrown({0, 10, 8}, {0, 5, 5});
  // Gravity would soon turn the climb into a fall and so into a dive; without it the soldier rises
  // for the whole two seconds.
  s.rb->useGravity = false;
  s.transform().SetRotation(Quaternion::Euler(60, 30, 20));
  StepFor(2.0f, 0.02f);
  // Comparing only the up axes leaves the yaw free; 0.99 allows about 8 degrees of lean.
  EXPECT_GT(Vector3::Dot(s.transform().up(), Vector3::up()), 0.99f);
}

TEST_F(LandingTest, LandingMakesAFightingSoldier) {
  SoldierController& s = Thrown({3, 8, 20}, {0, -2, 0});
  s.transform().SetRotation(Quaternion::Euler(0, 35, 0));
  StepUntilLanded(s);
  ASSERT_TRUE(s.landed);
  EXPECT_FLOAT_EQ(s.transform().position().y, 1);
  EXPECT_TRUE(s.rb->isKinematic);
  EXPECT_FLOAT_EQ(s.rb->mass, 300);
  EXPECT_FLOAT_EQ(s.rb->drag, 10);
  EXPECT_FLOAT_EQ(s.rb->angularDrag, 10);
  EXPECT_EQ(s.rb->constraints, RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(s.gameObject().tag(), "Soldier");
  EXPECT_EQ(s.gameObject().layer(), 9);
  EXPECT_FALSE(s.GetComponent<Collider>()->isTrigger);
  EXPECT_FALSE(s.thisAnimator->GetBool("inAir"));
  EXPECT_FALSE(s.windEffect->activeSelf());
  EXPECT_TRUE(s.sensor->gameObject().activeSelf());
  // The first landing takes the first puff of the pool and leaves the second for the next soldier.
  EXPECT_TRUE(land->objects[0]->activeSelf());
  EXPECT_FALSE(land->objects[1]->activeSelf());
  EXPECT_TRUE(dirt->activeSelf());
  EXPECT_TRUE(gm->oneLanded);
  EXPECT_NEAR(dirt->transform().position().x, 3, 0.01f);
  // It keeps the yaw it flew with.
  EXPECT_NEAR(s.transform().eulerAngles().y, 35, 3);
  // A moment of real physics to settle, then it stands kinematic again.
  StepFor(0.25f, 0.02f);
  // The reads of `isKinematic` at landing, 0.25 s and 0.45 s later bracket the settling time, so
  // changing a step length can put one on the wrong side.
  EXPECT_FALSE(s.rb->isKinematic);
  StepFor(0.2f, 0.02f);
  EXPECT_TRUE(s.rb->isKinematic);
}

TEST_F(LandingTest, OnlyTheFirstLandingOfTheWaveMarksTheBattleSpot) {
  // Both fall from the start at the same speed, from 5 and from 9 units, so this one lands first.
  // The x values 3 and -6 tell whose landing placed the mark.
  SoldierController& first = Thrown({3, 5, 20}, {0, -2, 0});
  SoldierController& second = Thrown({-6, 9, 24}, {0, -2, 0});
  StepUntilLanded(first);
  StepUntilLanded(second);
  ASSERT_TRUE(second.landed);
  EXPECT_NEAR(dirt->transform().position().x, 3, 0.01f);
  // Each shows its own landing dust.
  EXPECT_TRUE(land->objects[0]->activeSelf());
  EXPECT_TRUE(land->objects[1]->activeSelf());
  EXPECT_NEAR(land->objects[1]->transform().position().x, -6, 0.01f);
}

// Calls the landing effect directly, so no ground or flight is needed. Arrows appear from level 2
// and stones from level 4; level 9 shows that both stay available.
TEST_F(BucketTest, TheFirstLandingRevealsThePowerUpsOfTheLevel) {
  struct Case {
    int level;
    bool arrow;
    bool stone;
  };
  const Case cases[] = {
      {1, false, false}, {2, true, false}, {3, true, false}, {4, true, true}, {9, true, true}};
  for (const Case& c : cases) {
    // Builds a panel whose shown place is (0, 0) and whose hidden place is 500 below, so y alone
    // tells the two apart.
    auto panel = [&](const char* name) -> AppearController& {
      GameObject& p = Make(name);
      RectTransform::Of(p).SetAnchoredPosition({0, 0});
      auto& appear = p.AddComponent<AppearController>();
      appear.disappearPos = {0, -500};
      return appear;
    };
    AppearController& arrowPanel = panel("ArrowPanel");
    AppearController& stonePanel = panel("StonePanel");
    gm->airArrowBtn = &Make("ArrowBtn", {}, &arrowPanel.transform());
    gm->airStoneBtn = &Make("StoneBtn", {}, &stonePanel.transform());
    Step();  // the panels hide at their start
    gm->currentLevel = c.level;
    // Only the first landing of a wave reveals the panels, so the flag is cleared again for each
    // case.
    gm->oneLanded = false;
    gm->DirtLandEffect({0, 1, 20});
    StepFor(1);
    // An exact 0 means the panel has fully arrived within the second; a panel still on its way
    // counts as hidden.
    EXPECT_EQ(arrowPanel.rectTransform->anchoredPosition().y == 0, c.arrow) << c.level;
    EXPECT_EQ(stonePanel.rectTransform->anchoredPosition().y == 0, c.stone) << c.level;
  }
}

}  // namespace
