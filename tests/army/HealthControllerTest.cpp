/*
 * Checks how a soldier's health component answers hits over simulated time, and how the ragdoll
 * wired to it falls, freezes and sinks after death. The fixtures build a small figure by hand;
 * health is set with SetHealth before the first ReduceHealth, and the scene is then stepped so
 * that delayed effects come due. A killing hit is followed from the health value out to the
 * material, the tag, the match's list of soldiers and the push on the pelvis.
 */
#include <gtest/gtest.h>

#include "army/HealthController.h"
#include "army/RagdollManager.h"
#include "effects/Enabler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "support/BattleFixture.h"

namespace {

class HealthControllerTest : public BattleFixture {
 protected:
  // The base SetUp has to run first, since the match and the three materials used here come from
  // it. The soldier is listed in the match so that a test can see its death remove it.
  void SetUp() override {
    BattleFixture::SetUp();
    soldier = &Make("Soldier", {0, 1, 0});
    soldier->SetTag("Soldier");
    health = &soldier->AddComponent<HealthController>();
    canvas = &Make("Bar", {0, 3, 0}, &soldier->transform());
    health->healthCanvas = canvas;
    health->healthLine = &Make("Fill", {}, &canvas->transform()).AddComponent<Image>();
    body = &AddRenderer(Make("Body", {0, 1, 0}, &soldier->transform()), normalMat);
    health->renderes = {body};
    health->normalMat = normalMat;
    health->whiteMat = whiteMat;
    health->deadMat = deadMat;
    gm->currentSoldiers = {soldier};
  }

  GameObject* soldier = nullptr;
  GameObject* canvas = nullptr;
  HealthController* health = nullptr;
  MeshRenderer* body = nullptr;
};

TEST_F(HealthControllerTest, LevelScalesHealthButNotTheBarsFullScale) {
  health->SetHealth(2);
  EXPECT_FLOAT_EQ(health->currentHealth, 2000);
  EXPECT_FLOAT_EQ(health->maxHealth, 1000);
  health->ReduceHealth(500, nullptr, false);
  EXPECT_FLOAT_EQ(health->healthLine->fillAmount(), 1.0f);  // 1500 of 1000, clamped
  // 2000 less 500 less 1200 leaves 300, which is 0.3 of the fixed 1000; measured against 2000 the
  // bar would read 0.15.
  health->ReduceHealth(1200, nullptr, false);
  EXPECT_NEAR(health->healthLine->fillAmount(), 0.3f, 1e-6f);
  EXPECT_FALSE(health->isDead);
}

TEST_F(HealthControllerTest, AHitLeavingExactlyZeroKillsAndReportsOnce) {
  GameObject& enemy = Make("Enemy", {5, 1, 0});
  health->SetHealth(1);
  // Level 1 gives 1000 health, so this hit lands on zero itself, the edge that a check for less
  // than zero would miss.
  health->ReduceHealth(1000, &enemy.transform(), false);
  EXPECT_TRUE(health->isDead);
  EXPECT_EQ(health->attacker.get(), &enemy.transform());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(soldier->tag(), "Untagged");
  EXPECT_EQ(body->material, deadMat);
  // The match heard of it: the soldier is no longer one of the wave's living soldiers.
  EXPECT_TRUE(gm->currentSoldiers.empty());

  // Dead is final: later hits change nothing, and no flash is scheduled.
  gm->currentSoldiers = {soldier};
  // The soldier was put back in the list so that a second death report would show by emptying it.
  health->ReduceHealth(300, &enemy.transform(), false);
  EXPECT_FLOAT_EQ(health->currentHealth, 0);
  EXPECT_EQ(gm->currentSoldiers.size(), 1u);
  EXPECT_FALSE(health->IsInvoking("MatNormal"));
}

// Each hit schedules its own restore 0.2 s later, and a later hit does not postpone an earlier
// one. Hits at 0 s and 0.1 s give restores at 0.2 s and 0.3 s, so at 0.21 s the body is normal
// although the second flash is only 0.11 s old.
TEST_F(HealthControllerTest, FlashEndsWithTheFirstScheduledRestore) {
  health->SetHealth(1);
  health->ReduceHealth(10, nullptr, false);
  EXPECT_EQ(body->material, whiteMat);
  StepFor(0.1f);
  health->ReduceHealth(10, nullptr, false);
  StepFor(0.05f);
  EXPECT_EQ(body->material, whiteMat);
  StepFor(0.06f);  // 0.21 s after the first hit
  EXPECT_EQ(body->material, normalMat);
  // The second hit's own restore still comes, 0.2 s after that hit.
  body->SetMaterial(whiteMat);
  // Goes from 0.21 s to 0.31 s, past the second restore. White was set by hand because the first
  // restore had left nothing to undo.
  StepFor(0.1f);
  EXPECT_EQ(body->material, normalMat);
}

// 400 and then 600 use up the 1000 health at 0.1 s, while the first hit's restore is still due at
// 0.2 s. The wait runs on to 0.4 s, so a restore that ignored death would show as the normal
// material.
TEST_F(HealthControllerTest, ARestoreAfterDeathKeepsTheDeadLook) {
  health->SetHealth(1);
  health->ReduceHealth(400, nullptr, false);
  StepFor(0.1f);
  health->ReduceHealth(600, nullptr, false);
  StepFor(0.3f);
  EXPECT_EQ(body->material, deadMat);
}

TEST_F(HealthControllerTest, DodgeMarksShowOneHitInSevenAndNeverSoftenTheHit) {
  GameObject& pool = Make("Dodges");
  auto& dodges = pool.AddComponent<Enabler>();
  GameObject& mark = Make("Mark", {}, &pool.transform());
  mark.SetActive(false);
  dodges.objects = {&mark};
  dodges.totalObject = 1;
  health->dodgeEnabler = &dodges;
  health->hasDodge = true;
  // 70 hits of 100 leave 3000 of the 10000, so death never cuts the draws short.
  health->SetHealth(10);
  soldier->transform().SetPosition({2, 1, 3});

  // The scene's own generator decides; a twin of it predicts every draw.
  RandomEngine twin = scene->random();
  int expectedMarks = 0, marks = 0;
  for (int hit = 0; hit < 70; ++hit) {
    mark.SetActive(false);
    health->ReduceHealth(100, nullptr, false);
    // One draw per hit keeps the twin in step with the scene; an extra or skipped draw inside
    // ReduceHealth would shift the later predictions.
    if (twin.Range(0, 7) == 1) ++expectedMarks;
    if (mark.activeSelf()) ++marks;
    EXPECT_FLOAT_EQ(health->currentHealth, 10000 - 100.0f * (hit + 1));
  }
  EXPECT_EQ(marks, expectedMarks);
  EXPECT_GT(marks, 0);
  EXPECT_EQ(mark.transform().position(), Vector3(2, 1, 3));
}

TEST_F(HealthControllerTest, BarTurnsToFaceTheCamera) {
  GameObject& cam = Make("Camera", {10, 3, 0});
  cam.transform().LookAt({0, 3, 0});
  health->gameCamera = &cam.AddComponent<Camera>();
  health->SetHealth(1);
  health->ReduceHealth(100, nullptr, false);  // a hurt soldier's bar shows
  StepFor(1.0f);
  const Vector3 toCamera =
      (cam.transform().position() - canvas->transform().position()).normalized();
  EXPECT_GT(Vector3::Dot(canvas->transform().forward(), toCamera), 0.999f);
}

// ---------------------------------------------------------------- ragdoll

class RagdollTest : public HealthControllerTest {
 protected:
  void SetUp() override {
    HealthControllerTest::SetUp();
    model = &Make("Model", {0, 1, 0}, &soldier->transform());
    animator = &model->AddComponent<Animator>();
    GameObject& pelvis = Make("Pelvis", {0, 1, 0}, &model->transform());
    pelvisBody = &pelvis.AddComponent<Rigidbody>();
    // Without gravity or drag, the velocity read after one step is the push alone.
    pelvisBody->useGravity = false;
    pelvisBody->drag = 0;
    pelvisBody->angularDrag = 0;
    pelvisCollider = &pelvis.AddComponent<SphereCollider>();
    ragdoll = &model->AddComponent<RagdollManager>();
    ragdoll->animator = animator;
    ragdoll->pelvisRb = pelvisBody;
    ragdoll->soldierT = &soldier->transform();
    health->ragdollManager = ragdoll;
    health->SetHealth(1);
    Step();  // the ragdoll starts animated
  }
  // Kills the soldier with an attacker at `at` facing `facing` and returns the pelvis
  // velocity right after the push (mass 1, so velocity = impulse).
  Vector3 KillFrom(Vector3 at, Vector3 facing, bool explosion) {
    GameObject& enemy = Make("Enemy", at);
    enemy.transform().SetRotation(Quaternion::LookRotation(facing));
    health->ReduceHealth(5000, &enemy.transform(), explosion);
    Step(1, 0.02f);
    return pelvisBody->velocity();
  }

  GameObject* model = nullptr;
  Animator* animator = nullptr;
  Rigidbody* pelvisBody = nullptr;
  SphereCollider* pelvisCollider = nullptr;
  RagdollManager* ragdoll = nullptr;
};

TEST_F(RagdollTest, StartsAnimatedWithKinematicLimbs) {
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(pelvisBody->isKinematic);
  EXPECT_FALSE(pelvisCollider->enabled());
  EXPECT_EQ(ragdoll->ragBodies.size(), 1u);
  EXPECT_EQ(ragdoll->ragColliders.size(), 1u);
}

TEST_F(RagdollTest, OrdinaryKillPushesAwayFromTheKiller) {
  // Two units due west, facing east: pushed east, 120 across and 80 up.
  const Vector3 v = KillFrom({-2, 2, 0}, Vector3::right(), false);
  EXPECT_NEAR(v.x, 120, 0.5f);
  EXPECT_NEAR(v.y, 80, 0.5f);
  EXPECT_NEAR(v.z, 0, 0.5f);
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(pelvisBody->isKinematic);
  EXPECT_TRUE(pelvisCollider->enabled());
}

// An explosion gives 180 across and 300 up, against 120 and 80 for an ordinary kill. A direction
// taken from the attacker's own position would have no length here, since both are at one point.
TEST_F(RagdollTest, KillerOnTheVictimPushesAlongItsFacingAndExplosionsPushHarder) {
  // The reference point lies three units behind the attacker, so facing north pushes north.
  const Vector3 v = KillFrom(pelvisBody->transform().position(), Vector3::forward(), true);
  EXPECT_NEAR(v.x, 0, 0.5f);
  EXPECT_NEAR(v.y, 300, 0.5f);
  EXPECT_NEAR(v.z, 180, 0.5f);
}

TEST_F(RagdollTest, FreezesThreeSecondsAfterTheFallAndSinksWhenAsked) {
  ragdoll->disappear = true;
  KillFrom({-2, 2, 0}, Vector3::right(), false);
  // KillFrom has already used 0.02 s, so this wait ends at 2.92 s, just before the freeze, and the
  // next at 3.07 s, just after it.
  StepFor(2.9f);
  EXPECT_FALSE(pelvisBody->isKinematic);
  StepFor(0.15f);
  EXPECT_TRUE(pelvisBody->isKinematic);
  EXPECT_FALSE(pelvisCollider->enabled());
  EXPECT_FALSE(animator->enabled());
  // Sinks at two units per second toward y = -8; gone 0.2 s after coming within 0.5 of it.
  const float y0 = soldier->transform().position().y;
  StepFor(1.0f);
  EXPECT_NEAR(soldier->transform().position().y, y0 - 2.0f, 0.1f);
  Ref<GameObject> handle(soldier);
  // With y0 at 1, sinking to -7.5 takes 8.5 / 2 = 4.25 s; less the second already spent and plus
  // 0.1 s, that is 3.35 s. It ends inside the 0.2 s delay, which the next 0.3 s outlasts.
  StepFor((y0 + 8 - 0.5f) / 2 - 1.0f + 0.1f);
  EXPECT_TRUE(handle);
  StepFor(0.3f);
  EXPECT_FALSE(handle);
}

}  // namespace
