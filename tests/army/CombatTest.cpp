/*
 * Checks how a soldier fights: picking and facing a target, the blows, arrows and axe swings that
 * cost enemies health, the blast of a soldier in flight, his sensor and his death. A soldier keeps
 * a list of targets and works on the first; the attack methods, normally called by his animations,
 * are called directly here so that one blow can be measured alone. Damage starts from the match
 * controller's table by type and, for some attacks, is multiplied by his level. Tests that measure
 * damage run a frame after making the enemies, before the first blow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "army/AxeHitter.h"
#include "army/BulletManagerSoldier.h"
#include "army/Hitter.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/HumanoidControllers.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

namespace {

// One landed soldier at the origin, one unit up, with no targets. The derived fixtures add an axe
// blade or an impact volume to him.
class CombatTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // Looked up with types counted from 1: type 4 deals 40. With the level of 3 set below, a
    // levelled blow costs 120 and an unlevelled one 40, so the two cannot be confused.
    gm->cardDamages = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    gm->gameIsRunning = true;
    // High enough that the few kills in a test leave enemies to beat.
    gm->totalEnemiesCount = 100;
    soldier = &SoldierKit::Build(*scene, {0, 1, 0});
    soldier->landed = true;
    soldier->armyType = 4;
    soldier->armyLevel = 3;
    soldier->healthController->SetHealth(1);
  }

  // An enemy body with its health; `health` is its designer maximum.
  HealthControllerEnemy& Enemy(Vector3 at, float health = 10000) {
    scene->BeginConstruction();
    GameObject& e = Make("Enemy", at);
    e.SetTag("Enemy");
    auto& rb = e.AddComponent<Rigidbody>();
    rb.isKinematic = false;
    // Without gravity the enemy stays at the height it was placed, since there is no ground under
    // it. It is not kinematic, so a shove can still move it.
    rb.useGravity = false;
    rb.mass = 1;
    e.AddComponent<BoxCollider>().size = {1, 2, 1};
    auto& h = e.AddComponent<HealthControllerEnemy>();
    h.maxHealth = health;
    h.stunParticle = &Make("Stars", {}, &e.transform());
    h.stunParticle->SetActive(false);
    h.thisAnimator = &e.AddComponent<Animator>(HumanoidControllers::Enemy("Enemy", nullptr));
    scene->EndConstruction();
    // The match finds its enemies in this list, so an enemy made by hand has to be entered.
    gm->currentEnemies.emplace_back(e);
    return h;
  }
  // Health lost so far. It grows past the maximum when a blow takes health below zero.
  static float Lost(const HealthControllerEnemy& h) { return h.maxHealth - h.currentHealth; }

  SoldierController* soldier = nullptr;
};

TEST_F(CombatTest, AttacksOnlyStrictlyInsideItsReach) {
  struct Case {
    float distance;
    bool attacks;
  };
  // At exactly 3, the reach itself, he does not attack. The last case comes after two attacking
  // ones and shows that the flag is cleared again when the target moves away.
  const Case cases[] = {{3.0f, false}, {2.99f, true}, {0.5f, true}, {5, false}};
  HealthControllerEnemy& enemy = Enemy({0, 1, 3});
  soldier->SetAttackTarget(&enemy.transform());
  for (const Case& c : cases) {
    enemy.transform().SetPosition({0, 1, c.distance});
    Step();
    EXPECT_EQ(soldier->thisAnimator->GetBool("isAttacking"), c.attacks) << c.distance;
  }
}

TEST_F(CombatTest, TurnsOnTheSpotTowardItsFirstTargetOnly) {
  HealthControllerEnemy& east = Enemy({5, 1, 0});
  HealthControllerEnemy& west = Enemy({-5, 1, 0});
  soldier->SetAttackTarget(&east.transform());
  soldier->SetAttackTarget(&west.transform());
  StepFor(2);
  // The second target waits behind the first in the list, so he faces east although west is just
  // as near.
  EXPECT_GT(Vector3::Dot(soldier->transform().forward(), Vector3::right()), 0.999f);
  EXPECT_EQ(soldier->transform().position(), Vector3(0, 1, 0));
  // Straight overhead there is no horizontal direction to turn to.
  east.transform().SetPosition({0, 6, 0});
  // The target is now exactly above him, so its direction without height is zero and gives no
  // heading. He must keep his rotation instead of snapping to a default one.
  const Quaternion before = soldier->transform().rotation();
  Step(10);
  EXPECT_EQ(soldier->transform().rotation(), before);
}

TEST_F(CombatTest, ADeadTargetIsDroppedAndTheNextBecomesCurrent) {
  HealthControllerEnemy& first = Enemy({0, 1, 2}, 100);
  HealthControllerEnemy& second = Enemy({0, 1, -2.5f});
  soldier->SetAttackTarget(&first.transform());
  soldier->SetAttackTarget(&second.transform());
  soldier->SetAttackTarget(&first.transform());  // engaging twice lists it once
  ASSERT_EQ(soldier->attackTargets.size(), 2u);
  // Set by hand so that the clearing of both flags can be seen when the target dies.
  soldier->thisAnimator->SetBool("isRunning", true);
  Step();
  EXPECT_TRUE(soldier->thisAnimator->GetBool("isAttacking"));
  // Death alone does not remove the target. The next frame drops it and clears the flags, and only
  // the frame after that attacks the second one, so there is one frame without an attack between
  // targets.
  first.ReduceHealth(1000, &soldier->transform(), false, true);
  Step();  // dropped, flags cleared
  EXPECT_EQ(soldier->attackTargets.size(), 1u);
  EXPECT_FALSE(soldier->thisAnimator->GetBool("isAttacking"));
  EXPECT_FALSE(soldier->thisAnimator->GetBool("isRunning"));
  Step();  // the second is current now, and in reach
  EXPECT_EQ(soldier->attackTargets[0].get(), &second.transform());
  EXPECT_TRUE(soldier->thisAnimator->GetBool("isAttacking"));
}

TEST_F(CombatTest, HitsScaleWithLevelButTheHammerAndTheAxeDoNot) {
  // Type 4 deals 40 a blow; the soldier is level 3.
  HealthControllerEnemy& a = Enemy({0, 1, 2});
  HealthControllerEnemy& b = Enemy({0, 1, 2});
  Step();
  soldier->SetAttackTarget(&a.transform());
  soldier->Hit();
  // 40 for the type times level 3.
  EXPECT_FLOAT_EQ(Lost(a), 120);
  // The list is replaced because engaging b would only put it behind a, and the hammer would
  // strike a again.
  soldier->attackTargets = {&b.transform()};
  soldier->Hit_Hammer();
  EXPECT_FLOAT_EQ(Lost(b), 40);
  EXPECT_EQ(soldier->TypeDamage(), 40);
}

// An empty target list is a normal state, and an attack may still be called then; it must neither
// fail nor hurt an enemy standing in reach.
TEST_F(CombatTest, AttacksWithNoTargetDoNothing) {
  HealthControllerEnemy& a = Enemy({0, 1, 2});
  Step();
  soldier->Hit();
  soldier->Hit_Hammer();
  soldier->Shoot();
  EXPECT_FLOAT_EQ(Lost(a), 0);
}

TEST_F(CombatTest, OneHammerBlowInFiveStuns) {
  // Forty blows of 40 cost 1600, so this target cannot die and spoil the count.
  HealthControllerEnemy& target = Enemy({0, 1, 2}, 1e9f);
  Step();
  soldier->SetAttackTarget(&target.transform());
  // A copy of the scene's generator draws the same numbers as the original, so it foretells which
  // blows stun. It is copied after the frame above, and no frame runs inside the loop: one extra
  // draw elsewhere would put the two out of step.
  RandomEngine twin = scene->random();
  int stuns = 0, expected = 0;
  for (int blow = 0; blow < 40; ++blow) {
    // A trigger stays set until it is used up, and no frame runs to do that. Without the reset,
    // one stun would be counted again at each later blow.
    target.thisAnimator->ResetTrigger("stun");
    soldier->Hit_Hammer();
    // Draws from 0 to 4, and a 1 stuns: one chance in five.
    if (twin.Range(0, 5) == 1) ++expected;
    if (target.thisAnimator->IsTriggerSet("stun")) ++stuns;
  }
  EXPECT_EQ(stuns, expected);
  EXPECT_GT(stuns, 0);
  EXPECT_TRUE(target.stunParticle->activeSelf());
}

TEST_F(CombatTest, ArrowsCarryTheLevelledDamageTowardTheTarget) {
  GameObject& poolObject = Make("Arrows");
  auto& pool = poolObject.AddComponent<BulletManagerSoldier>();
  pool.offset = 1;
  GameObject& arrow = Make("Arrow", {}, &poolObject.transform());
  arrow.SetActive(false);
  arrow.AddComponent<ProjectileNeeds>();
  pool.bullets = {&arrow};
  GameObject& bow = Make("Bow", {0, 2, 0.5f}, &soldier->transform());
  soldier->bulletManagerSoldier = &pool;
  soldier->arrowOutput = &bow.transform();
  HealthControllerEnemy& target = Enemy({0, 1, 10});
  Step();
  soldier->SetAttackTarget(&target.transform());
  soldier->Shoot();
  EXPECT_TRUE(arrow.activeSelf());
  EXPECT_EQ(arrow.transform().position(), Vector3(0, 2, 0.5f));
  EXPECT_FLOAT_EQ(arrow.GetComponent<ProjectileNeeds>()->damage, 120);
  // Aimed at the target's origin raised by the pool's offset.
  const Vector3 aim = (Vector3(0, 2, 10) - Vector3(0, 2, 0.5f)).normalized();
  EXPECT_GT(Vector3::Dot(arrow.transform().forward(), aim), 0.9999f);
}

class AxeTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // The blade's volume in front of the soldier, switched by the swing.
    axe = &Make("Axe", {0, 1, 1.5f}, &soldier->transform());
    axe->SetActive(false);
    auto& box = axe->AddComponent<BoxCollider>();
    box.isTrigger = true;
    // Four units wide, so it covers enemies at x = -1, 0 and 1 together and the limit of two is
    // what spares the third.
    box.size = {4, 2, 1};
    axe->AddComponent<AxeHitter>().controller = soldier;
    // The soldier switches this object on and off for a swing. It starts inactive, so nothing is
    // hurt before EnableAxeHitter.
    soldier->axeHitter = axe;
  }
  GameObject* axe = nullptr;
};

TEST_F(AxeTest, OneSwingHurtsAtMostTwoEnemiesAtTheTypeDamage) {
  HealthControllerEnemy& a = Enemy({-1, 1, 1.5f});
  HealthControllerEnemy& b = Enemy({0, 1, 1.5f});
  HealthControllerEnemy& c = Enemy({1, 1, 1.5f});
  Step(3);
  soldier->EnableAxeHitter();
  Step(3);
  const int hurt = (Lost(a) > 0) + (Lost(b) > 0) + (Lost(c) > 0);
  EXPECT_EQ(hurt, 2);
  for (auto* e : {&a, &b, &c})
    if (Lost(*e) > 0) {
      EXPECT_FLOAT_EQ(Lost(*e), 40);  // no level factor
      // Shoved along the blade's forward direction.
      EXPECT_GT(e->GetComponent<Rigidbody>()->velocity().z, 5);
    }
  // The one left out waits for the next swing, which counts afresh.
  HealthControllerEnemy* spared = nullptr;
  // The two hurt enemies are moved far out of the blade and the spared one into its middle. It
  // still loses nothing in this swing, so the limit counts enemies hurt since the swing began, not
  // those inside the blade now.
  for (auto* e : {&a, &b, &c}) {
    e->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    if (Lost(*e) > 0)
      e->transform().SetPosition({e->transform().position().x, 1, 30});
    else
      spared = e;
  }
  ASSERT_NE(spared, nullptr);
  spared->transform().SetPosition({0, 1, 1.5f});
  Step(3);
  EXPECT_FLOAT_EQ(Lost(*spared), 0);
  // Switching the blade off and on again starts a new count, and only then is the spared enemy
  // hurt.
  soldier->DisableAxehitter();
  Step(2);
  soldier->EnableAxeHitter();
  Step(3);
  EXPECT_FLOAT_EQ(Lost(*spared), 40);
}

class HitterTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // The impact volume harms only while he has not landed, so the flight is set up here and
    // LandedSoldiersTouchWithoutHarm turns it off.
    soldier->landed = false;
    GameObject& volume = Make("Impact", {0, 1, 0}, &soldier->transform());
    auto& box = volume.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {1.5f, 2.5f, 1.5f};
    volume.AddComponent<Hitter>().soldierController = soldier;
  }
};

TEST_F(HitterTest, AFlyingSoldierBlastsEveryEnemyItTouches) {
  std::vector<HealthControllerEnemy*> hit;
  // Enemies stand at z = 4, 7 and 10, far enough apart for the volume, 1.5 deep, to touch one at a
  // time.
  for (int i = 0; i < 3; ++i) hit.push_back(&Enemy({0, 1, 4.0f + 3 * i}, 300));
  // An empty ring: any call for a replacement sets it rearranging at once.
  FormationManager& ring = Make("Formation").AddComponent<FormationManager>();
  gm->formationManager = &ring;
  Step();
  // Set again after the frame that starts the ring, so the kills below are counted from a known
  // 100.
  gm->gameIsRunning = true;
  gm->totalEnemiesCount = 100;
  for (int i = 0; i < 3; ++i) {
    soldier->transform().SetPosition({0, 1, 4.0f + 3 * i});
    Step(2);
  }
  for (HealthControllerEnemy* e : hit) {
    EXPECT_TRUE(e->isDead);
    // A blast costs 350: 300 - 350 = -50. Health is not held at zero.
    EXPECT_FLOAT_EQ(e->currentHealth, -50);
  }
  // Each counts as a kill, none calls for a replacement (the match only books them here).
  EXPECT_EQ(gm->totalEnemiesCount, 97);
  EXPECT_FALSE(ring.rearranging) << "a blast called a replacement";
  // The same death from a blow that needs calling does call one, so the check above can see it.
  HealthControllerEnemy& struck = Enemy({20, 1, 20}, 10);
  Step();
  struck.ReduceHealth(50, &soldier->transform(), false, true);
  EXPECT_TRUE(struck.isDead);
  EXPECT_TRUE(ring.rearranging);
}

TEST_F(HitterTest, LandedSoldiersTouchWithoutHarm) {
  HealthControllerEnemy& e = Enemy({0, 1, 4});
  Step();
  soldier->landed = true;
  soldier->transform().SetPosition({0, 1, 4});
  Step(3);
  EXPECT_FLOAT_EQ(Lost(e), 0);
}

// The scale grows by about 10 a second, so it reads 10 after one second and is full after ten.
// Growth stops once 100 is reached or passed, so the last frame may overshoot a little, which is
// what the 100.2 allows.
TEST_F(CombatTest, TheLandedSensorGrowsFromNothing) {
  GameObject& sensor = soldier->sensor->gameObject();
  sensor.SetActive(true);
  EXPECT_EQ(sensor.transform().localScale(), Vector3::zero());
  StepFor(1);
  EXPECT_NEAR(sensor.transform().localScale().x, 10, 0.2f);
  StepFor(9.5f);
  const float full = sensor.transform().localScale().x;
  EXPECT_GE(full, 100);
  EXPECT_LT(full, 100.2f);
  StepFor(1);
  EXPECT_FLOAT_EQ(sensor.transform().localScale().x, full);
  // ColliderState switches only the collider, while switching it on again also restarts the growth
  // from zero.
  soldier->sensor->ColliderState(false);
  EXPECT_FALSE(soldier->sensor->thisCollider->enabled());
  soldier->sensor->ColliderState(true);
  EXPECT_TRUE(soldier->sensor->thisCollider->enabled());
  // Switched on again, it starts over from nothing (the first frame's growth already added).
  EXPECT_LT(sensor.transform().localScale().x, 0.2f);
}

TEST_F(CombatTest, ADeadSoldierSwitchesItsColliderOffOnce) {
  Collider* own = soldier->GetComponent<Collider>();
  soldier->healthController->ReduceHealth(5000, nullptr, false);
  Step();
  EXPECT_TRUE(soldier->triggerDeath);
  EXPECT_FALSE(own->enabled());
  // Switched back on by hand to show that death is handled once: if the dead soldier did it again
  // each frame, the next one would switch the collider off.
  own->SetEnabled(true);
  Step();
  EXPECT_TRUE(own->enabled());
}

}  // namespace
