/*
 * Builds one enemy with all its wiring, hits or stuns it, and checks what follows on its bar,
 * number, blood, materials, animator triggers and the match's books. The tests take one step after
 * building, since health is only set on the first frame, and then drive the enemy through
 * ReduceHealth and Stun. Timed effects are checked by stepping the clock to just before or just
 * after the moment they are due.
 */
#include <gtest/gtest.h>

#include <memory>

#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/BattleFixture.h"

namespace {

// The pointers below are filled by MakeEnemy and describe the enemy built last. A second call in
// the same test repoints them, so checks through number or body then concern the new enemy.
class HealthControllerEnemyTest : public BattleFixture {
 protected:
  // An enemy standing in a formation slot, with its bar, its pools and its animation.
  HealthControllerEnemy& MakeEnemy(float designerHealth = 1000) {
    slot = &Make("Slot", {0, 0, 20});
    enemy = &Make("Enemy", {0, 1, 20}, &slot->transform());
    // Kept inactive until the references, pools and animator below are in place, then switched on
    // as a finished whole.
    enemy->SetActive(false);
    enemy->SetTag("Enemy");
    auto& h = enemy->AddComponent<HealthControllerEnemy>();
    h.maxHealth = designerHealth;
    h.enemyValue = 7;
    h.damageOffset = {0, 3, 0};
    canvas = &Make("Bar", {0, 3, 20}, &enemy->transform());
    h.healthCanvas = canvas;
    h.healthLine = &Make("Fill", {}, &canvas->transform()).AddComponent<Image>();
    body = &AddRenderer(Make("Body", {0, 1, 20}, &enemy->transform()), normalMat);
    h.renderes = {body};
    h.normalMat = normalMat;
    h.whiteMat = whiteMat;
    h.deadMat = deadMat;
    stun = &Make("Stars", {}, &enemy->transform());
    stun->SetActive(false);
    h.stunParticle = stun;

    GameObject& numbers = Make("Numbers");
    h.damageEnabler = &numbers.AddComponent<DamageEnabler>();
    number = &Make("Number", {}, &numbers.transform());
    number->SetActive(false);
    label = &Make("Label", {}, &number->transform()).AddComponent<Text>();
    h.damageEnabler->objects = {number};
    h.damageEnabler->damageTexts = {label};

    GameObject& bloodPool = Make("BloodPool");
    blood = &Make("Blood", {}, &bloodPool.transform());
    blood->SetActive(false);
    auto& bloods = bloodPool.AddComponent<Enabler>();
    bloods.objects = {blood};
    bloods.totalObject = 1;
    h.bloodEnabler = &bloods;

    auto controller = std::make_shared<AnimatorController>("Enemy");
    controller->AddBool("isRunning")
        .AddBool("isAttacking")
        .AddTrigger("idle")
        .AddTrigger("cheer")
        .AddTrigger("stun");
    // A single state with no transitions, so a trigger that gets set stays set until a test resets
    // it by hand.
    controller->AddState("Idle", nullptr);
    animator = &enemy->AddComponent<Animator>(controller);
    h.thisAnimator = animator;

    enemy->SetActive(true);
    gm->currentEnemies = {enemy};
    // More than the one enemy listed, so a kill leaves 4 and the count does not reach zero.
    gm->totalEnemiesCount = 5;
    return h;
  }

  GameObject* slot = nullptr;
  GameObject* enemy = nullptr;
  GameObject* canvas = nullptr;
  GameObject* stun = nullptr;
  GameObject* number = nullptr;
  GameObject* blood = nullptr;
  Text* label = nullptr;
  MeshRenderer* body = nullptr;
  Animator* animator = nullptr;
};

TEST_F(HealthControllerEnemyTest, HealthScalesWithLevelAndTheLossFactor) {
  struct Case {
    int level;
    float factor;
    float expected;
  };
  // Up to level 3 health is unscaled; each level after that adds 8% of the designer's value, and
  // the factor multiplies the result. Level 6 at 0.6 gives 1000 * 1.24 * 0.6 = 744.
  const Case cases[] = {{1, 1, 1000}, {3, 1, 1000}, {3, 0.75f, 750},
                        {4, 1, 1080}, {6, 1, 1240}, {6, 0.6f, 744}};
  for (const Case& c : cases) {
    // Level and factor must be set before the step below, because the first frame reads them.
    gm->currentLevel = c.level;
    gm->reduceHealthFactor = c.factor;
    HealthControllerEnemy& h = MakeEnemy(1000);
    Step();  // health is set on the enemy's first frame
    EXPECT_FLOAT_EQ(h.maxHealth, c.expected) << "level " << c.level << " factor " << c.factor;
    EXPECT_FLOAT_EQ(h.currentHealth, c.expected);
  }
}

TEST_F(HealthControllerEnemyTest, EveryHitShowsItsNumberBloodAndAFlash) {
  HealthControllerEnemy& h = MakeEnemy();
  Step();
  GameObject& soldier = Make("Soldier", {0, 1, 15});
  h.ReduceHealth(250.5f, &soldier.transform(), false, true);
  EXPECT_FLOAT_EQ(h.currentHealth, 749.5f);
  EXPECT_NEAR(h.healthLine->fillAmount(), 0.7495f, 1e-6f);
  EXPECT_TRUE(number->activeSelf());
  // The enemy's position (0, 1, 20) plus damageOffset (0, 3, 0).
  EXPECT_EQ(number->transform().position(), Vector3(0, 4, 20));
  // The label shows whole points, though the full 250.5 was taken from health.
  EXPECT_EQ(label->text(), "250");
  EXPECT_TRUE(blood->activeSelf());
  EXPECT_EQ(blood->transform().position(), Vector3(0, 1, 20));
  EXPECT_EQ(body->material, whiteMat);
  StepFor(0.21f);
  EXPECT_EQ(body->material, normalMat);
  EXPECT_FALSE(h.isDead);
}

TEST_F(HealthControllerEnemyTest, KillSwitchHitsShowNoNumber) {
  HealthControllerEnemy& h = MakeEnemy();
  Step();
  h.ReduceHealth(999999, nullptr, false, false);  // still a number
  EXPECT_TRUE(number->activeSelf());
  EXPECT_EQ(label->text(), "999999");
  number->SetActive(false);
  HealthControllerEnemy& other = MakeEnemy();
  Step();
  // One point above the last hit crosses the limit for showing a number, yet the damage still
  // counts and kills.
  other.ReduceHealth(1000000, nullptr, false, false);
  EXPECT_FALSE(number->activeSelf());
  EXPECT_TRUE(other.isDead);
}

TEST_F(HealthControllerEnemyTest, ExactlyZeroKillsPaysAndFreesTheSlot) {
  HealthControllerEnemy& h = MakeEnemy();
  Step();
  // Lit by hand, so that its going dark below can only come from the death.
  stun->SetActive(true);
  gm->coinCount = 10;
  gm->gameIsRunning = true;
  GameObject& soldier = Make("Soldier", {0, 1, 15});
  h.ReduceHealth(1000, &soldier.transform(), false, true);
  EXPECT_TRUE(h.isDead);
  EXPECT_EQ(h.attacker.get(), &soldier.transform());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(enemy->tag(), "Untagged");
  EXPECT_EQ(body->material, deadMat);
  // The 10 coins held before plus the enemyValue of 7.
  EXPECT_EQ(gm->coinCount, 17);
  // Death detaches the enemy from its slot but leaves it where it stood in the world.
  EXPECT_EQ(enemy->transform().parent(), nullptr);
  EXPECT_EQ(enemy->transform().position(), Vector3(0, 1, 20));
  EXPECT_FALSE(stun->activeSelf());
  // Booked with the match: no longer among the living enemies.
  EXPECT_TRUE(gm->currentEnemies.empty());
  EXPECT_EQ(gm->totalEnemiesCount, 4);

  // Dead is final: no number, no blood, no coins, no second booking.
  number->SetActive(false);
  blood->SetActive(false);
  // Put back in the list so that a second booking would show up as a removal.
  gm->currentEnemies = {enemy};
  h.ReduceHealth(50, &soldier.transform(), false, true);
  EXPECT_FALSE(number->activeSelf());
  EXPECT_FALSE(blood->activeSelf());
  EXPECT_EQ(gm->coinCount, 17);
  EXPECT_EQ(gm->currentEnemies.size(), 1u);
  EXPECT_EQ(gm->totalEnemiesCount, 4);
  // Longer than a hit flash lasts: its end must not put the normal material back on a corpse.
  StepFor(0.3f);
  EXPECT_EQ(body->material, deadMat);
}

TEST_F(HealthControllerEnemyTest, EachStunEndsTwoSecondsAfterItBegan) {
  HealthControllerEnemy& h = MakeEnemy();
  Step();
  h.Stun();
  EXPECT_TRUE(stun->activeSelf());
  EXPECT_TRUE(animator->IsTriggerSet("stun"));
  // Cleared so that the next check can only see the trigger set by the second stun.
  animator->ResetTrigger("stun");
  StepFor(1.5f);
  h.Stun();
  EXPECT_TRUE(animator->IsTriggerSet("stun"));
  // Now 1.95 s after the first stun and 0.45 s after the second.
  StepFor(0.45f);
  EXPECT_TRUE(stun->activeSelf());
  EXPECT_FALSE(animator->IsTriggerSet("idle"));
  StepFor(0.1f);  // 2 s after the first stun
  // The second stun does not prolong the first: the stars go out on the first one's timer.
  EXPECT_FALSE(stun->activeSelf());
  EXPECT_TRUE(animator->IsTriggerSet("idle"));
  animator->ResetTrigger("idle");
  // 3.45 s in all; the second stun, begun at 1.5 s, ends at 3.5 s.
  StepFor(1.4f);
  EXPECT_FALSE(animator->IsTriggerSet("idle"));
  StepFor(0.1f);  // 2 s after the second
  EXPECT_TRUE(animator->IsTriggerSet("idle"));
}

TEST_F(HealthControllerEnemyTest, TheDeadAreNeitherStunnedNorWokenUp) {
  HealthControllerEnemy& h = MakeEnemy();
  Step();
  h.Stun();
  animator->ResetTrigger("stun");
  h.ReduceHealth(5000, nullptr, false, false);
  h.Stun();
  EXPECT_FALSE(animator->IsTriggerSet("stun"));
  // Past the 2 s at which the stun begun before death would have set idle.
  StepFor(2.1f);
  EXPECT_FALSE(animator->IsTriggerSet("idle"));
}

// A full bar is hidden and its enemy costs no Update; the first hit shows it facing the camera,
// and from then on it keeps turning after the camera as it moves, until death hides it again.
TEST_F(HealthControllerEnemyTest, AHiddenBarRestsUntilAHitShowsItAndThenFollowsTheCamera) {
  HealthControllerEnemy& h = MakeEnemy();
  GameObject& eye = Make("Camera", {0, 3, 0});
  h.gameCamera = &eye.AddComponent<Camera>();
  canvas->SetActive(false);
  Step(3);
  EXPECT_TRUE(h.updateResting());

  auto offFacing = [&] {
    const Vector3 toCamera =
        (eye.transform().position() - canvas->transform().position()).normalized();
    // Zero degrees when the bar's forward axis points straight at the camera.
    return Quaternion::Angle(canvas->transform().rotation(), Quaternion::LookRotation(toCamera));
  };
  h.ReduceHealth(100, nullptr, false, true);
  EXPECT_TRUE(canvas->activeSelf());
  // No step lies between the hit and these checks, so ReduceHealth itself must show the bar, turn
  // it and wake the Update.
  EXPECT_FALSE(h.updateResting());
  EXPECT_LT(offFacing(), 0.5f);

  // Seen from the bar at (0, 3, 20), the camera moves from the -z side to the +x side, which is 90
  // degrees.
  eye.transform().SetPosition({20, 3, 20});  // a quarter turn round the bar
  eye.transform().LookAt(canvas->transform().position());
  ASSERT_GT(offFacing(), 80.0f);
  Step(30);
  EXPECT_LT(offFacing(), 5.0f);

  h.ReduceHealth(5000, nullptr, false, false);
  EXPECT_FALSE(canvas->activeSelf());
  // The Update is back at rest by the frame after the bar is hidden.
  Step();
  EXPECT_TRUE(h.updateResting());
}

}  // namespace
