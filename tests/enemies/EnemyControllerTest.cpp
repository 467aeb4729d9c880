/*
 * Follows one enemy through its life in a battle: running to its place in a ring, sweeping for
 * soldiers, chasing, striking, walking back to its slot and dying. The fixture puts the enemy at a
 * slot 40 units along z, facing back towards the player, and links it with a formation manager and
 * a running match. The tests start a phase by calling the enemy directly, step time, and read its
 * position, its animator's flags and triggers, and the scale of its sensor. The slot is the
 * enemy's parent, so a local position near zero means that it is home.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "enemies/FormationManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "support/BattleFixture.h"
#include "support/EnemyKit.h"
#include "support/SoldierKit.h"

namespace {

// This is a bit number and not a mask: objects take it as it is, while the enemy's probe is given
// 1 << 9 = 512.
constexpr int kSoldierLayer = 9;

class EnemyControllerTest : public BattleFixture {
 protected:
  // Some tests call SetUp and TearDown themselves for each pass of a loop, on top of the calls
  // made by the test framework. It must therefore build everything anew and bear being run twice
  // in a row, as must TearDown.
  void SetUp() override {
    BattleFixture::SetUp();
    gm->gameIsRunning = true;
    formation = &Make("FormationManager").AddComponent<FormationManager>();
    formation->gameManager = gm;
    gm->formationManager = formation;
    slot = &Make("Slot", {0, 1, 40});
    slot->transform().SetEulerAngles({0, 180, 0});
    enemy = &EnemyKit::Build(*scene, {0, 1, 40}, &slot->transform());
    enemy->gameManager = gm;
    enemy->formationManager = formation;
    enemy->soldierLayer = 1u << kSoldierLayer;
    enemy->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    animator = enemy->thisAnimator.get();
    Step();
  }

  // The tag is part of what makes a soldier a valid target: the enemy lets go of one that loses
  // it. Tests that count damage set currentHealth again afterwards.
  SoldierController& Soldier(Vector3 at) {
    SoldierController& s = SoldierKit::Build(*scene, at);
    s.gameObject().SetTag("Soldier");
    s.landed = true;
    s.healthController->SetHealth(1);
    return s;
  }
  float DistanceTo(const Transform& t) const {
    return Vector3::Distance(enemy->transform().position(), t.position());
  }
  Vector3 Position() const { return enemy->transform().position(); }
  GameObject& SensorObject() const { return enemy->sensor->gameObject(); }
  // The sweep is seen as growth in the sensor's scale, and one axis is enough to follow it.
  float SensorScale() const { return SensorObject().transform().localScale().x; }

  FormationManager* formation = nullptr;
  GameObject* slot = nullptr;
  EnemyController* enemy = nullptr;
  Animator* animator = nullptr;
};

// Once in the ring, the enemy faces the centre for a second and then either cheers, if a soldier
// has landed, or runs home. The run covers 19 units at 15 per second, about 1.27 seconds, so it is
// still going at 1.2.
TEST_F(EnemyControllerTest, TheFormingRunEndsInACheerOnlyWhileASoldierOfTheWaveHasLanded) {
  for (const bool landed : {true, false}) {
    SCOPED_TRACE(landed ? "landed" : "wave over");
    SetUp();
    gm->oneLanded = landed;
    const Vector3 point{0, 1, 20}, center{0, 1, 15};
    enemy->MoveToGetFormed(point, center);
    EXPECT_EQ(enemy->formedPoint, point);
    EXPECT_TRUE(animator->GetBool("isRunning"));
    // 19 units at 15 per second bring it within 1 of its point.
    StepFor(1.2f);
    EXPECT_TRUE(animator->GetBool("isRunning"));
    // The loop is bounded, so a run that never ends fails the next check instead of hanging the
    // test.
    for (int i = 0; i < 10 && animator->GetBool("isRunning"); ++i) Step();
    EXPECT_FALSE(animator->GetBool("isRunning"));
    EXPECT_LE(Vector3::Distance(Position(), point), 1.0f);
    // A second facing the centre, then the verdict.
    StepFor(0.95f);
    EXPECT_FALSE(animator->IsTriggerSet("cheer"));
    EXPECT_FALSE(animator->GetBool("isRunning"));
    EXPECT_GT(Vector3::Dot(enemy->transform().forward(), (center - Position()).normalized()),
              0.99f);
    StepFor(0.1f);
    EXPECT_EQ(animator->IsTriggerSet("cheer"), landed);
    EXPECT_EQ(animator->GetBool("isRunning"), !landed);
    if (!landed) {
      // The way home is about 19 units. At the 3.75 per second of the walk back that takes some 5
      // seconds, so 8 leave room to spare.
      StepFor(8.0f);
      EXPECT_LE(enemy->transform().localPosition().magnitude(), 0.2f);
      EXPECT_TRUE(animator->IsTriggerSet("idle"));
    }
    TearDown();
  }
}

TEST_F(EnemyControllerTest, SomethingOfOursAheadBendsTheRunToTheRight) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "blocked" : "clear");
    SetUp();
    if (blocked) {
      // A soldier-layer body 5 units ahead, at the height the probe looks.
      GameObject& wall = Make("Wall", {0, 3, 35});
      // The layer must match the bit in the enemy's soldierLayer mask, or the probe would not
      // notice the wall.
      wall.SetLayer(kSoldierLayer);
      wall.AddComponent<BoxCollider>().size = {3, 2, 1};
    }
    // The goal is 40 units off, so the enemy is still running during all the steps below.
    enemy->MoveToGetFormed({0, 1, 0}, {0, 1, -5});
    float bend = 0;
    for (int i = 0; i < 24; ++i) {
      Step();
      // The largest bend is kept, because the run may have straightened again by the last step.
      bend = std::max(bend, Quaternion::Angle(enemy->qOffset, Quaternion::identity()));
    }
    // Facing -z, the enemy's right is -x.
    if (blocked) {
      EXPECT_LT(Position().x, -0.5f);
      EXPECT_GT(bend, 20.0f);
      // The bend is limited to a right angle, with a little slack for rounding.
      EXPECT_LE(bend, 90.01f);
    } else {
      EXPECT_NEAR(Position().x, 0, 1e-3f);
      EXPECT_LT(bend, 0.01f);
    }
    TearDown();
  }
}

TEST_F(EnemyControllerTest, AChaseClosesToTheRangeAndStrikingKeepsTwoTenthsMore) {
  SoldierController& s = Soldier({0, 1, 34});
  // A soldier holding its ground (it never steps in), so the enemy's range alone is measured.
  s.closeInDis = 1e9f;
  enemy->SetAttackTarget(&s.transform());
  EXPECT_TRUE(enemy->fightedOnce);
  ASSERT_EQ(s.attackTargets.size(), 1u);
  EXPECT_EQ(s.attackTargets[0].get(), &enemy->transform());
  // From 6 units away it has to close about 3, so 1.5 seconds cover the approach and leave time to
  // settle into striking.
  StepFor(1.5f);
  EXPECT_TRUE(animator->GetBool("isAttacking"));
  EXPECT_FALSE(animator->GetBool("isRunning") && !animator->GetBool("isAttacking"));
  const float reached = DistanceTo(s.transform());
  EXPECT_LT(reached, 3.0f);
  EXPECT_GT(reached, 2.85f);
  Step(10);
  EXPECT_FLOAT_EQ(DistanceTo(s.transform()), reached);

  // With the enemy held still, the range depends on whether it was striking or chasing.
  enemy->moveSpeed1 = 0;
  struct Case {
    float distance;
    bool attacking;
  };
  // The order matters, because each step inherits the state of the one before. Striking holds at
  // 3.1 and 3.19, since it lasts up to 3.2, and breaks off at 3.25. Back at 3.1 the enemy still
  // chases, since a strike begins only within 3. It begins at 2.95 and then holds at 3.15.
  const Case steps[] = {{3.1f, true},  {3.19f, true}, {3.25f, false},
                        {3.1f, false}, {2.95f, true}, {3.15f, true}};
  for (const Case& k : steps) {
    SCOPED_TRACE(k.distance);
    s.transform().SetPosition(Position() + Vector3(0, 0, -k.distance));
    Step();
    EXPECT_EQ(animator->GetBool("isAttacking"), k.attacking);
    if (!k.attacking) {
      EXPECT_TRUE(animator->GetBool("isRunning"));
    }
  }
}

TEST_F(EnemyControllerTest, AFallenTargetRestartsTheSearchFromNothing) {
  SoldierController& s = Soldier({0, 1, 37});
  enemy->SensorState(true);
  Step(20);
  enemy->SetAttackTarget(&s.transform());
  // Switching the collider off and stopping the growth imitates a sensor that has caught someone,
  // so a later change of scale can come only from the enemy restarting it.
  enemy->sensor->thisCollider->SetEnabled(false);
  enemy->sensor->StopAllCoroutines();
  const float frozen = SensorScale();
  Step(5);
  EXPECT_FLOAT_EQ(SensorScale(), frozen);
  // Losing the tag is how a soldier stops counting as a target.
  s.gameObject().SetTag("Untagged");
  Step();
  EXPECT_FALSE(enemy->attackTarget);
  EXPECT_FALSE(animator->GetBool("isAttacking"));
  EXPECT_FALSE(animator->GetBool("isRunning"));
  EXPECT_TRUE(enemy->sensor->thisCollider->enabled());
  // The new search begins from a small volume and does not carry on from the frozen size.
  EXPECT_LT(SensorScale(), frozen);
  EXPECT_LT(SensorScale(), 1.0f);
}

TEST_F(EnemyControllerTest, EachStrikeTakesThirtyAndShowsTheSlash) {
  GameObject& fx = Make("Slash", {}, &enemy->transform());
  auto& slash = fx.AddComponent<ParticleSystem>();
  // The effect must not start by itself, or the check that it plays would prove nothing about
  // SlashEffect.
  slash.playOnAwake = false;
  slash.looping = false;
  enemy->slashEffect = &slash;
  SoldierController& s = Soldier({0, 1, 38});
  s.healthController->currentHealth = 50;
  // No target: the strike hits nobody.
  EXPECT_TRUE(enemy->gameObject().CallByName("Hit"));
  EXPECT_FLOAT_EQ(s.healthController->currentHealth, 50);
  enemy->SetAttackTarget(&s.transform());
  EXPECT_TRUE(enemy->gameObject().CallByName("Hit"));
  EXPECT_TRUE(enemy->gameObject().CallByName("SlashEffect"));
  // A strike takes 30, so 50 falls to 20 and the next one kills.
  EXPECT_FLOAT_EQ(s.healthController->currentHealth, 20);
  EXPECT_TRUE(slash.isPlaying());
  // The killing strike names this enemy as the one the soldier falls away from.
  EXPECT_TRUE(enemy->gameObject().CallByName("Hit"));
  EXPECT_TRUE(s.healthController->isDead);
  EXPECT_EQ(s.healthController->attacker.get(), &enemy->transform());
}

TEST_F(EnemyControllerTest, AStrikeTakesThirtyTimesTheLevelsDamageFactor) {
  SoldierController& s = Soldier({0, 1, 38});
  s.healthController->currentHealth = 100;
  enemy->SetAttackTarget(&s.transform());
  gm->enemyDamageFactor = 1.5f;
  EXPECT_TRUE(enemy->gameObject().CallByName("Hit"));
  // The factor is applied at every strike: 30 times 1.5 takes 45 from 100 and leaves 55, then 30
  // times 0.5 takes 15 and leaves 40.
  EXPECT_FLOAT_EQ(s.healthController->currentHealth, 55);
  gm->enemyDamageFactor = 0.5f;
  EXPECT_TRUE(enemy->gameObject().CallByName("Hit"));
  EXPECT_FLOAT_EQ(s.healthController->currentHealth, 40);
}

// At 20 per second the scale is about 20 after 1 second and 28.4 after 1.42. By 1.54 it would be
// 30.8, so it has passed 30 and begun again near zero. One more second brings it to roughly 20.5.
TEST_F(EnemyControllerTest, TheSweepGrowsTwentyASecondAndStartsOverPastThirty) {
  enemy->SensorState(true);
  EXPECT_TRUE(SensorObject().activeSelf());
  StepFor(1.0f);
  EXPECT_NEAR(SensorScale(), 20, 0.5f);
  StepFor(0.42f);
  EXPECT_GT(SensorScale(), 28);
  StepFor(0.12f);
  EXPECT_LT(SensorScale(), 2);
  StepFor(1.0f);
  EXPECT_NEAR(SensorScale(), 20.5f, 1.5f);
}

TEST_F(EnemyControllerTest, AFreshEnemyOnlyPicksASoldierNobodyFights) {
  // The engaged soldier is 4 units away and the free one 9, so the sweep meets the engaged one
  // first and has to pass it over.
  SoldierController& engaged = Soldier({0, 1, 36});
  SoldierController& free = Soldier({0, 1, 31});
  GameObject& other = Make("OtherEnemy", {5, 1, 36});
  other.SetTag("Enemy");
  engaged.attackTargets.emplace_back(&other.transform());
  enemy->SensorState(true);
  StepFor(1.2f);
  ASSERT_EQ(enemy->attackTarget.get(), &free.transform());
  EXPECT_FALSE(enemy->sensor->thisCollider->enabled());
  // The volume stops where it caught the soldier.
  const float caught = SensorScale();
  Step(5);
  EXPECT_FLOAT_EQ(SensorScale(), caught);
  ASSERT_EQ(free.attackTargets.size(), 1u);

  // After its first fight it takes whoever it meets first.
  enemy->attackTarget.Reset();
  // Held still, so the second search shows whom the sensor picks without a chase changing the
  // distances.
  enemy->moveSpeed1 = 0;
  enemy->sensor->ColliderState(true);
  StepFor(1.0f);
  EXPECT_EQ(enemy->attackTarget.get(), &engaged.transform());
  // The other enemy is still on the soldier's list, and this one has been added to it.
  EXPECT_EQ(engaged.attackTargets.size(), 2u);
}

TEST_F(EnemyControllerTest, TheWalkBackEndsAtTheSlotFacingThePlayer) {
  // Both flags are set so that their clearing can be seen: formedOnce goes as the walk begins, and
  // fightedOnce is found cleared after the arrival.
  enemy->formedOnce = true;
  enemy->fightedOnce = true;
  enemy->SensorState(true);
  // With the collider off nothing can be caught on the way, so the walk runs to its end.
  enemy->sensor->thisCollider->SetEnabled(false);
  enemy->transform().SetPosition({6, 1, 32});
  enemy->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  enemy->BackToFirstPos();
  EXPECT_FALSE(enemy->formedOnce);
  EXPECT_TRUE(animator->GetBool("isRunning"));
  const Vector3 start = Position();
  StepFor(1.0f);
  // Three quarters of the chase speed.
  EXPECT_NEAR(Vector3::Distance(start, Position()), 3.75f, 0.1f);
  // From (6, 32) to (0, 40) is 10 units, which takes about 2.7 seconds at 3.75 per second.
  StepFor(5.0f);
  EXPECT_LE(enemy->transform().localPosition().magnitude(), 0.2f);
  EXPECT_FALSE(animator->GetBool("isRunning"));
  EXPECT_LT(Quaternion::Angle(enemy->transform().rotation(), Quaternion::Euler(0, 180, 0)), 0.5f);
  EXPECT_TRUE(animator->IsTriggerSet("idle"));
  EXPECT_FALSE(SensorObject().activeSelf());
  EXPECT_FALSE(enemy->fightedOnce);
}

TEST_F(EnemyControllerTest, ASoldierCaughtOnTheWayBackEndsTheWalkAndStartsTheChase) {
  enemy->transform().SetPosition({0, 1, 26});
  enemy->SensorState(true);
  enemy->BackToFirstPos();
  SoldierController& s = Soldier({0, 1, 23});
  StepFor(0.6f);
  ASSERT_EQ(enemy->attackTarget.get(), &s.transform());
  EXPECT_FALSE(enemy->formedOnce);
  const float d = DistanceTo(s.transform());
  StepFor(0.5f);
  // The walk led away from the soldier, so a shrinking distance shows that the chase has taken
  // over.
  EXPECT_LT(DistanceTo(s.transform()), d);
  EXPECT_TRUE(animator->GetBool("isRunning"));
}

TEST_F(EnemyControllerTest, CallingLeavesTheRingAndFreesTheRingPlace) {
  // The enemy stands between two others, so the list must lose exactly this member and keep its
  // neighbours.
  formation->formEnemies = {&Make("Before"), &enemy->gameObject(), &Make("After")};
  enemy->formedPoint = {3, 1, 20};
  enemy->SensorState(true);
  EXPECT_TRUE(SensorObject().activeSelf());
  EXPECT_TRUE(enemy->formedOnce);
  EXPECT_EQ(formation->formEnemies.size(), 2u);
  EXPECT_FALSE(formation->IsMember(&enemy->gameObject()));
  ASSERT_EQ(formation->freeFormedPoints.size(), 1u);
  EXPECT_EQ(formation->freeFormedPoints[0], Vector3(3, 1, 20));
  enemy->SensorState(false);
  EXPECT_FALSE(SensorObject().activeSelf());
  EXPECT_TRUE(enemy->formedOnce);
  // Switching the sensor off must not give the same ring place away a second time.
  EXPECT_EQ(formation->freeFormedPoints.size(), 1u);
}

TEST_F(EnemyControllerTest, TheDeadDropTheirColliderOnceAndStandStill) {
  SoldierController& s = Soldier({0, 1, 30});
  // A target 10 units away gives the enemy a reason to run, so its standing still is down to its
  // death.
  enemy->SetAttackTarget(&s.transform());
  enemy->healthController->isDead = true;
  const Vector3 at = Position();
  Step();
  EXPECT_TRUE(enemy->triggerDeath);
  auto* body = enemy->GetComponent<CapsuleCollider>();
  EXPECT_FALSE(body->enabled());
  // The collider is switched on again by hand. If the death were handled on every step it would go
  // off again, so its staying on shows that the handling ran once.
  body->SetEnabled(true);
  StepFor(0.5f);
  EXPECT_TRUE(body->enabled());
  EXPECT_EQ(Position(), at);
}

}  // namespace
