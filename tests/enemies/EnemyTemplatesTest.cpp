/*
 * Builds every enemy kind of the game's data through EnemyTemplates and checks that the finished
 * figures are complete and can fight. One test compares the components with the data they were
 * built from; the others let real animation, layers and physics run and watch whom an enemy finds
 * and hurts. Spawn makes an enemy facing -z, so the soldiers are placed at negative z in front of
 * it. Each loop over the kinds destroys its figures before the next pass, because all of them
 * stand on the same spot.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "army/HealthController.h"
#include "army/RagdollManager.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "scene/EnemyTemplates.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

namespace {

class EnemyTemplatesTest : public BattleFixture {
 protected:
  // The layers' collision rules are set up here, because the sweep tests depend on which layers
  // can meet.
  void SetUp() override {
    BattleFixture::SetUp();
    Layers::SetUpCollisions();
  }
  static const GameData& Data() { return GameData::Current(); }
  // An unknown name marks the test as failed but still has to return a reference, so the first
  // kind stands in. That needs at least one kind in the data.
  const GameData::EnemyKind& Kind(const std::string& name) {
    for (const auto& k : Data().enemyKinds)
      if (k.kind == name) return k;
    ADD_FAILURE() << "no kind " << name;
    return Data().enemyKinds[0];
  }
  // Only the game manager is handed over and the other four links stay null. Position and facing
  // are set after the build.
  EnemyController& Spawn(const GameData::EnemyKind& kind, Vector3 at) {
    GameObject& e = EnemyTemplates::Build(*scene, kind, {gm, nullptr, nullptr, nullptr, nullptr});
    e.transform().SetPosition(at);
    e.transform().SetEulerAngles({0, 180, 0});
    return *e.GetComponent<EnemyController>();
  }
  // A soldier that has landed: tagged, on the landed layer, with its health.
  SoldierController& LandedSoldier(Vector3 at) {
    SoldierController& s = SoldierKit::Build(*scene, at);
    s.gameObject().SetTag("Soldier");
    s.gameObject().SetLayer(Layers::kLandedSoldier);
    s.GetComponent<HealthController>()->currentHealth = 1000;
    return s;
  }
};

TEST_F(EnemyTemplatesTest, TheShippedKindsAreAtLeastFourDistinctRedFighters) {
  ASSERT_GE(Data().enemyKinds.size(), 4u);
  // A set drops duplicates, so as many sizes as kinds means that no two kinds are equally large.
  std::set<float> sizes;
  for (const GameData::EnemyKind& kind : Data().enemyKinds) {
    SCOPED_TRACE(kind.kind);
    EXPECT_GE(kind.health, 800);
    EXPECT_LE(kind.health, 2000);
    EXPECT_GE(kind.coins, 5);
    EXPECT_LE(kind.coins, 15);
    sizes.insert(EnemyTemplates::ScaleOf(kind.kind));

    EnemyController& e = Spawn(kind, {0, 1, 0});
    GameObject& root = e.gameObject();
    Step();
    EXPECT_EQ(root.tag(), "Enemy");
    EXPECT_EQ(root.layer(), Layers::kEnemy);
    // The designer's values reach the components.
    HealthControllerEnemy& health = *root.GetComponent<HealthControllerEnemy>();
    EXPECT_EQ(health.maxHealth, kind.health);
    EXPECT_EQ(health.currentHealth, kind.health);
    EXPECT_EQ(health.enemyValue, kind.coins);
    EXPECT_EQ(e.moveSpeed1, kind.chaseSpeed);
    EXPECT_EQ(e.moveSpeed2, kind.formSpeed);
    EXPECT_EQ(e.turnSpeed, kind.turnSpeed);
    EXPECT_EQ(e.shortDis, kind.attackDistance);
    EXPECT_EQ(e.gameManager.get(), gm);
    EXPECT_EQ(e.healthController.get(), &health);
    // Red coats, never blue.
    ASSERT_TRUE(health.normalMat);
    const Color c = health.normalMat->color;
    // Red must be more than twice the blue and also above the green, which leaves the exact shade
    // free.
    EXPECT_GT(c.r, 2 * c.b);
    EXPECT_GT(c.r, c.g);
    EXPECT_FALSE(health.renderes.empty());
    EXPECT_TRUE(health.whiteMat && health.deadMat);
    EXPECT_TRUE(health.healthCanvas && health.healthLine);
    ASSERT_TRUE(health.stunParticle);
    EXPECT_FALSE(health.stunParticle->activeSelf());
    ASSERT_TRUE(health.ragdollManager);
    EXPECT_TRUE(health.ragdollManager->pelvisRb);
    ASSERT_TRUE(e.slashEffect);
    EXPECT_FALSE(e.slashEffect->playOnAwake);
    // The body stands on the ground: the capsule's foot is the figure's foot, at y = 0.
    const CapsuleCollider& body = *root.GetComponent<CapsuleCollider>();
    // The foot lies at the root's height plus the capsule's centre offset minus half its height.
    // The enemy is spawned at y = 1, so half the height less the offset must come to 1.
    EXPECT_NEAR(root.transform().position().y + body.center.get().y - body.height * 0.5f, 0, 1e-4f);
    // The search volume waits, off, on its own layer.
    ASSERT_TRUE(e.sensor);
    EXPECT_FALSE(e.sensor->gameObject().activeSelf());
    EXPECT_EQ(e.sensor->gameObject().layer(), Layers::kEnemySensor);
    EXPECT_TRUE(e.sensor->thisCollider && e.sensor->thisCollider->isTrigger);
    // Every event of the animation set is offered by the enemy.
    EXPECT_TRUE(EnemyTemplates::AnimationSet(kind.kind)->Validate(root).empty());
    scene->Destroy(root);
    Step();
  }
  EXPECT_EQ(sizes.size(), Data().enemyKinds.size()) << "two kinds stand the same size";
  EXPECT_EQ(sizes.count(0.0f), 0u) << "a kind of the data has no look";
}

// The strike comes from the attack animation: every kind's clip hurts its target by 30 at the
// blow and throws its sparks.
TEST_F(EnemyTemplatesTest, EveryKindsStrikeHitsItsSoldierThroughTheAnimation) {
  for (const GameData::EnemyKind& kind : Data().enemyKinds) {
    SCOPED_TRACE(kind.kind);
    // Half the attack distance is already within range, so the enemy strikes without a chase.
    SoldierController& soldier = LandedSoldier({0, 1, -kind.attackDistance * 0.5f});
    HealthController& soldierHealth = *soldier.GetComponent<HealthController>();
    EnemyController& e = Spawn(kind, {0, 1, 0});
    Step();
    // The target is set directly, which leaves the sensor out and tests the animation's part
    // alone.
    e.attackTarget = &soldier.transform();
    bool sparks = false;
    for (int i = 0; i < 150; ++i) {
      Step();
      // The sparks may have faded by the last step, so they are looked for on every step.
      sparks |= e.slashEffect->particleCount() > 0;
    }
    EXPECT_TRUE(e.thisAnimator->GetBool("isAttacking"));
    const float lost = 1000 - soldierHealth.currentHealth;
    EXPECT_GE(lost, 30);
    // The number of blows varies with the clip, so only a multiple of 30 is asked for. A loss of
    // 90 leaves a remainder of 0, while 100 would leave 10.
    EXPECT_NEAR(std::remainder(lost, 30.0f), 0, 1e-3f);
    EXPECT_TRUE(sparks);
    scene->Destroy(e.gameObject());
    scene->Destroy(soldier.gameObject());
    Step();
  }
}

TEST_F(EnemyTemplatesTest, TheSweepFindsALandedSoldierAndTheChaseReachesIt) {
  // The soldier is about 12.6 units away and off to one side, so the enemy has to find it, turn
  // and run before it can strike.
  SoldierController& soldier = LandedSoldier({4, 1, -12});
  EnemyController& e = Spawn(Kind("swordsman"), {0, 1, 0});
  Step();
  e.SensorState(true);
  StepFor(1.2f);
  ASSERT_EQ(e.attackTarget.get(), &soldier.transform()) << "the sweep never met the soldier";
  EXPECT_EQ(soldier.attackTargets.size(), 1u);
  // It runs over and fights.
  StepFor(4);
  // A striking enemy keeps on up to longDis, the wider of its two ranges, so that is the limit to
  // hold it to.
  EXPECT_LT(Vector3::Distance(e.transform().position(), soldier.transform().position()), e.longDis);
  EXPECT_TRUE(e.thisAnimator->GetBool("isAttacking"));
}

TEST_F(EnemyTemplatesTest, TheSweepIgnoresWhatIsNotALandedSoldier) {
  // A soldier still in the air, and a placed card carrying the tag on the board.
  SoldierController& flying = SoldierKit::Build(*scene, {3, 1, -6});
  flying.gameObject().SetTag("Soldier");
  flying.gameObject().SetLayer(Layers::kSoldier);
  GameObject& card = Make("Card", {-3, 1, -6});
  card.SetTag("Soldier");
  card.SetLayer(Layers::kPlacedCards);
  // The card gets a body and a collider so that it is a real physical object which the sweep could
  // otherwise meet.
  card.AddComponent<Rigidbody>().isKinematic = true;
  card.AddComponent<CapsuleCollider>();
  EnemyController& e = Spawn(Kind("axeman"), {0, 1, 0});
  Step();
  e.SensorState(true);
  StepFor(2);
  EXPECT_FALSE(e.attackTarget);
}

}  // namespace
