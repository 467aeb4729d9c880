// The cap on loose ragdolls, through the game's own enemy figures: a volley that kills more
// than the cap at once lets the first ones fall loose and tips the rest over by the canned
// fall, and the physics world never holds more loose limbs than the cap allows.
#include <gtest/gtest.h>

#include <vector>

#include "army/RagdollManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "scene/EnemyDummy.h"
#include "scene/Layers.h"
#include "support/BattleFixture.h"

namespace {

class RagdollBudgetTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Layers::SetUpCollisions();
    PhysicsWorld::Of(*scene);
    scene->BeginConstruction();
    GameObject& ground = Make("Ground", {0, -1, 0});
    ground.SetTag("Ground");
    ground.AddComponent<BoxCollider>().size = {200, 2, 200};
    scene->EndConstruction();
    EnemyDummy::Wiring w;
    w.maxHealth = 10;
    recipe = EnemyDummy::Recipe(w);
    killer = &Make("Killer", {0, 1, -6});
  }

  std::vector<HealthControllerEnemy*> Line(int count) {
    std::vector<HealthControllerEnemy*> line;
    for (int i = 0; i < count; ++i) {
      GameObject& e =
          scene->Instantiate(recipe, {(i - count / 2) * 1.5f, 1, 0}, Quaternion::identity());
      line.push_back(e.GetComponent<HealthControllerEnemy>());
    }
    Step();
    return line;
  }
  static int LooseLimbs(const std::vector<HealthControllerEnemy*>& line) {
    int n = 0;
    for (HealthControllerEnemy* h : line)
      for (const Ref<Rigidbody>& rb : h->ragdollManager->ragBodies)
        if (rb && !rb->isKinematic) ++n;
    return n;
  }

  Template recipe;
  GameObject* killer = nullptr;
};

TEST_F(RagdollBudgetTest, PastTheCapTheDeadTipOverWithoutPhysics) {
  const int cap = RagdollBudget::kDefaultCap;
  std::vector<HealthControllerEnemy*> line = Line(cap + 10);
  RagdollBudget& budget = RagdollBudget::Of(*scene);
  EXPECT_EQ(budget.cap, cap);
  ASSERT_EQ(budget.live, 0);
  const size_t limbs = line[0]->ragdollManager->ragBodies.size();
  ASSERT_GE(limbs, 10u);  // the figure's real ragdoll

  // One volley kills the whole line.
  for (HealthControllerEnemy* h : line) h->ReduceHealth(1000, &killer->transform(), true, false);
  Step();
  EXPECT_EQ(budget.live, cap);
  EXPECT_EQ(budget.cannedFalls, 10);
  EXPECT_EQ(LooseLimbs(line), static_cast<int>(cap * limbs));
  for (int i = 0; i < static_cast<int>(line.size()); ++i) {
    const RagdollManager& r = *line[i]->ragdollManager;
    EXPECT_EQ(r.loose(), i < cap) << i;
    EXPECT_EQ(r.tipping(), i >= cap) << i;
  }

  // The canned fall lays the figure down away from its killer (pushed from three units
  // behind the killer, as a ragdoll is): its head ends low and that way from its feet, and its
  // limbs never left the animation's pose.
  HealthControllerEnemy& last = *line.back();
  HumanoidRig& rig = *last.GetComponentInChildren<HumanoidRig>();
  const Vector3 feet = last.transform().position() + Vector3{0, -1, 0};
  Vector3 away = feet - (killer->transform().position() - killer->transform().forward() * 3.0f);
  away.y = 0;
  away = away.normalized();
  StepFor(RagdollManager::kTipSeconds + RagdollManager::kBounceSeconds + 0.1f);
  EXPECT_FALSE(last.ragdollManager->tipping());
  const Vector3 head = rig.Part(HumanoidRig::kHead)->position();
  EXPECT_LT(head.y, feet.y + 0.6f);
  EXPECT_GT(Vector3::Dot(head - feet, away), 1.2f);
  EXPECT_EQ(LooseLimbs({&last}), 0);

  // Loose ones freeze after their time and give their places back; a death then falls loose.
  StepFor(RagdollManager::kLooseSeconds);
  EXPECT_EQ(budget.live, 0);
  EXPECT_EQ(LooseLimbs(line), 0);
  std::vector<HealthControllerEnemy*> more = Line(1);
  more[0]->ReduceHealth(1000, &killer->transform(), false, false);
  Step();
  EXPECT_TRUE(more[0]->ragdollManager->loose());
  EXPECT_EQ(budget.live, 1);
}

TEST_F(RagdollBudgetTest, AFigureRemovedWhileLooseGivesItsPlaceBack) {
  std::vector<HealthControllerEnemy*> line = Line(3);
  for (HealthControllerEnemy* h : line) h->ReduceHealth(1000, &killer->transform(), false, false);
  Step();
  RagdollBudget& budget = RagdollBudget::Of(*scene);
  EXPECT_EQ(budget.live, 3);
  scene->Destroy(line[1]->gameObject());
  Step();
  EXPECT_EQ(budget.live, 2);
}

TEST(RagdollTipTest, TheCannedFallSpeedsUpToAQuarterTurnAndSettles) {
  EXPECT_EQ(RagdollManager::TipAngle(0), 0);
  float last = 0, lastStep = 0;
  for (float t = 0.05f; t < RagdollManager::kTipSeconds; t += 0.05f) {
    const float a = RagdollManager::TipAngle(t);
    EXPECT_GT(a - last, lastStep) << "at " << t;  // falling faster and faster
    lastStep = a - last;
    last = a;
  }
  for (float t = RagdollManager::kTipSeconds; t < 2; t += 0.02f) {
    EXPECT_LE(RagdollManager::TipAngle(t), 90.0f);
    EXPECT_GT(RagdollManager::TipAngle(t), 80.0f);
  }
  EXPECT_EQ(RagdollManager::TipAngle(2), 90.0f);
}

}  // namespace
