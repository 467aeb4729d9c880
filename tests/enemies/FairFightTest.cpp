#include <gtest/gtest.h>

#include <string>

#include "army/BulletManagerSoldier.h"
#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "effects/Enabler.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "scene/BattleEffects.h"
#include "scene/EnemyTemplates.h"
#include "scene/GameData.h"
#include "scene/Layers.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitEffects.h"
#include "scene/UnitKinds.h"
#include "support/BattleFixture.h"

namespace {

// A soldier that is being struck must be able to strike back, whatever its weapon and whatever
// the reach of the enemy kind that engaged it: the shipped kinds reach farther than a hand weapon.
class FairFightTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Layers::SetUpBattleCollisions();
    GameObject& ground = Make("Ground", {0, -1, 0});
    ground.SetTag("Ground");
    ground.AddComponent<BoxCollider>().size = {100, 2, 100};
    pools = BattleEffects::Build(*scene);
    UnitEffects::Build(*scene, GameData::Current().units, pools.arrows);
    gm->cardDamages.assign(UnitKinds::Count(), 40);
  }

  // A landed soldier of `type`, armed and animated as after the flight, facing north.
  SoldierController& LandedSoldier(int type) {
    SoldierTemplates::Wiring w;
    w.gameManager = gm;
    w.landEffects = pools.landDust;
    w.appearWeaponEnabler = pools.weaponAppear;
    w.dodgeEnabler = pools.dodgeMarks;
    w.bulletManagerSoldier = pools.arrows;
    SoldierController& s =
        *scene->Instantiate(SoldierTemplates::Models(w)[1], {0, 1, 0}, Quaternion::identity())
             .GetComponent<SoldierController>();
    Step();
    s.armyType = type;
    s.TakeUpType();
    s.thisAnimator->SetController(SoldierTemplates::AnimationSet(type));
    s.Land();
    s.gameObject().SetTag("Soldier");
    s.healthController->hasDodge = false;
    s.healthController->currentHealth = 1e6f;
    return s;
  }

  // An enemy of `kind` that has caught `soldier` and stands just inside its own strike range.
  EnemyController& Striker(const GameData::EnemyKind& kind, SoldierController& soldier) {
    GameObject& e = EnemyTemplates::Build(*scene, kind, {gm, nullptr, nullptr, nullptr, nullptr});
    e.transform().SetPosition({0, 1, kind.attackDistance - 0.05f});
    e.transform().SetEulerAngles({0, 180, 0});
    EnemyController& enemy = *e.GetComponent<EnemyController>();
    Step();
    enemy.SetAttackTarget(&soldier.transform());
    return enemy;
  }

  BattleEffects::Pools pools;
};

TEST_F(FairFightTest, EverySoldierTypeAnswersEveryEnemyKindThatStrikesIt) {
  const std::vector<GameData::EnemyKind>& kinds = GameData::Current().enemyKinds;
  ASSERT_FALSE(kinds.empty());
  for (const GameData::EnemyKind& kind : kinds) {
    for (int type = 1; type <= UnitKinds::Count(); ++type) {
      SCOPED_TRACE(kind.kind + " against soldier type " + std::to_string(type));
      SoldierController& soldier = LandedSoldier(type);
      EnemyController& enemy = Striker(kind, soldier);
      HealthControllerEnemy& enemyHealth = *enemy.healthController;
      enemyHealth.currentHealth = 1e6f;
      const float before = enemyHealth.currentHealth;
      bool struck = false;
      for (int i = 0; i < 8 * 60; ++i) {
        Step();
        struck |= enemy.thisAnimator->GetBool("isAttacking");
      }
      EXPECT_TRUE(struck) << "the enemy never struck";
      EXPECT_LT(soldier.healthController->currentHealth, 1e6f) << "the enemy's blows never landed";
      EXPECT_LT(enemyHealth.currentHealth, before) << "the soldier never struck back";
      scene->Destroy(enemy.gameObject());
      scene->Destroy(soldier.gameObject());
      Step();
    }
  }
}

// Kills by the gun, the stone or a mine call nobody out of the ring: an enemy left sweeping where
// no soldier stands, or a ring nobody calls, must not hold the wave still for good.
TEST_F(FairFightTest, AQuietWaveSendsItsSearchingEnemyAtTheNearestSoldier) {
  FormationManager& ring = Make("Ring").AddComponent<FormationManager>();
  ring.gameManager = gm;
  SoldierController& near = LandedSoldier(8);
  near.transform().SetPosition({0, 1, -40});
  SoldierController& far = LandedSoldier(1);
  far.transform().SetPosition({0, 1, -70});
  GameObject& e = EnemyTemplates::Build(*scene, GameData::Current().enemyKinds[0],
                                        {gm, nullptr, nullptr, nullptr, nullptr});
  EnemyController& enemy = *e.GetComponent<EnemyController>();
  Step();
  gm->currentSoldiers = {&near.gameObject(), &far.gameObject()};
  gm->currentEnemies = {&e};
  gm->gameIsRunning = true;
  gm->oneLanded = true;
  enemy.sensor->gameObject().SetActive(true);
  StepFor(FormationManager::kQuietCallTime - 0.5f);
  EXPECT_FALSE(enemy.attackTarget)
      << "its sweep cannot reach 40 away, and it is too early to send it";
  StepFor(1);
  EXPECT_EQ(enemy.attackTarget.get(), &near.transform());
  ASSERT_EQ(near.attackTargets.size(), 1u);
  EXPECT_EQ(near.attackTargets[0].get(), &e.transform());
  EXPECT_FALSE(enemy.sensor->thisCollider->enabled());
}

}  // namespace
