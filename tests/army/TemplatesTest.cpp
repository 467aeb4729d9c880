/*
 * Checks the ready-made pieces of a battle as they are built: the card designs, the animation sets
 * and a soldier made from its template. The first two tests run in the game scene, where they read
 * its data and instantiate its templates; the others place one soldier on a bare ground, wired to
 * real effect pools. That soldier is checked at its animated start, then followed through a
 * killing hit to the fall and its removal.
 */
#include <string>

#include "army/BoxController.h"
#include "army/BulletManagerSoldier.h"
#include "army/HealthController.h"
#include "army/RagdollManager.h"
#include "army/SoldierController.h"
#include "army/SoldierSensor.h"
#include "army/WeaponController.h"
#include "board/CardController.h"
#include "effects/Enabler.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "scene/BattleEffects.h"
#include "scene/GameSceneHarness.h"
#include "scene/Layers.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitKinds.h"
#include "support/BattleFixture.h"

namespace {

// An empty list gives an empty string, so comparing the result with "" checks that nothing is
// wrong and also prints the offending entries when something is.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + " ";
  return s;
}

using GameTemplates = GameSceneHarness;

// The bucket waits for as many soldiers as the placed cards cover cells: every design's box
// must hold exactly one main weapon per cell, and the shields ride with the swords they join.
TEST_F(GameTemplates, EveryCardDesignArmsOneSoldierPerCell) {
  StartAt(2);
  for (size_t d = 0; d < data().designs.size(); ++d) {
    const GameData::CardDesign& design = data().designs[d];
    // The design's index also picks the template, so mainObjectsParent has to stay in the order of
    // data().designs.
    GameObject& card =
        scene().Instantiate(cm().mainObjectsParent[d], {0, 0, -40}, Quaternion::identity());
    BoxController& box = *card.GetComponent<BoxController>();
    ASSERT_EQ(static_cast<int>(box.weapons.size()), design.neededCells) << design.name;
    for (const Ref<GameObject>& w : box.weapons) {
      ASSERT_NE(w->GetComponent<WeaponController>(), nullptr) << design.name;
      EXPECT_FALSE(w->GetComponent<WeaponController>()->itsExtra) << design.name;
    }
    const bool shields = design.cardType == 8;
    EXPECT_EQ(box.hasExtraWeapons, shields) << design.name;
    // Has to be an ASSERT: the loop below uses k to index weapons as well as extraWeapons, which
    // stays in range only when the sizes agree.
    ASSERT_EQ(box.extraWeapons.size(), shields ? box.weapons.size() : 0u) << design.name;
    for (size_t k = 0; k < box.extraWeapons.size(); ++k) {
      const WeaponController& extra = *box.extraWeapons[k]->GetComponent<WeaponController>();
      EXPECT_TRUE(extra.itsExtra);
      EXPECT_EQ(extra.connectedWeapon.get(), box.weapons[k]->GetComponent<WeaponController>())
          << design.name;
      EXPECT_EQ(extra.weaponParentIndex, SoldierTemplates::kOffHand);
    }
  }
}

// An animation event that no component offers stops the game when it fires; a part a clip
// cannot find never moves. Every set must fit every soldier model, and the plain enemy's its own.
TEST_F(GameTemplates, EveryAnimationSetFitsEveryModel) {
  StartAt(2);
  ASSERT_EQ(gm().allFreeSoldiers.size(), static_cast<size_t>(SoldierTemplates::kModelCount));
  for (const Template& model : gm().allFreeSoldiers) {
    GameObject& s = scene().Instantiate(model, {0, 1, -40}, Quaternion::identity());
    SoldierController& soldier = *s.GetComponent<SoldierController>();
    ASSERT_EQ(soldier.soldierAnimatorControllers.size(), static_cast<size_t>(UnitKinds::Count()));
    ASSERT_EQ(soldier.weapons.size(), static_cast<size_t>(UnitKinds::Count()));
    // Runs up to Count() itself, so Count() + 1 sets are checked, one more than the soldier's own
    // per-kind lists hold.
    for (int t = 0; t <= UnitKinds::Count(); ++t) {
      const AnimatorController& set = *SoldierTemplates::AnimationSet(t);
      EXPECT_EQ(Join(set.Validate(s)), "") << model.name << " type " << t;
      EXPECT_EQ(Join(set.MissingParts(s)), "") << model.name << " type " << t;
    }
  }
  GameObject& enemy = scene().Instantiate(gm().allEnemies[0], {0, 1, -40}, Quaternion::identity());
  const AnimatorController& set = *enemy.GetComponent<Animator>()->controller();
  EXPECT_EQ(Join(set.Validate(enemy)), "");
  EXPECT_EQ(Join(set.MissingParts(enemy)), "");
}

// A real soldier on a ground, outside the game scene.
class SoldierTemplateTest : public BattleFixture {
 protected:
  // The order matters: the pools have to exist before the soldier, whose wiring points to them,
  // and the ground before the first step. The ground box is 2 high and centred at -1, so its top
  // lies at 0. The closing step lets the soldier's components start before a test looks at them.
  void SetUp() override {
    BattleFixture::SetUp();
    Layers::SetUpBattleCollisions();
    GameObject& ground = Make("Ground", {0, -1, 0});
    ground.SetTag("Ground");
    ground.AddComponent<BoxCollider>().size = {100, 2, 100};
    pools = BattleEffects::Build(*scene);
    SoldierTemplates::Wiring w;
    w.gameManager = gm;
    w.landEffects = pools.landDust;
    w.appearWeaponEnabler = pools.weaponAppear;
    w.dodgeEnabler = pools.dodgeMarks;
    w.bulletManagerSoldier = pools.arrows;
    soldier = scene->Instantiate(SoldierTemplates::Models(w)[1], {0, 1, 0}, Quaternion::identity())
                  .GetComponent<SoldierController>();
    Step();
  }
  BattleEffects::Pools pools;
  SoldierController* soldier = nullptr;
};

TEST_F(SoldierTemplateTest, StartsAnimatedWithItsLimbsAtRest) {
  RagdollManager& ragdoll = *soldier->healthController->ragdollManager;
  // Also keeps the loop over the bodies from passing on an empty list.
  ASSERT_GE(ragdoll.ragBodies.size(), 10u);
  for (const Ref<Rigidbody>& b : ragdoll.ragBodies) EXPECT_TRUE(b->isKinematic);
  for (const Ref<Collider>& c : ragdoll.ragColliders) EXPECT_FALSE(c->enabled());
  // The soldier's own volumes are not limbs: the ragdoll leaves them alone.
  for (const Ref<Collider>& c : ragdoll.ragColliders) {
    EXPECT_NE(&c->gameObject(), soldier->axeHitter.get());
    EXPECT_NE(&c->gameObject(), &soldier->sensor->gameObject());
  }
  EXPECT_TRUE(soldier->rb->isKinematic);
  EXPECT_EQ(soldier->gameObject().layer(), Layers::kSoldier);
}

TEST_F(SoldierTemplateTest, AKilledSoldierFallsOntoTheGroundAndSinksAway) {
  // Listed by hand, so that the death has an entry to remove.
  gm->currentSoldiers = {&soldier->gameObject()};
  soldier->healthController->SetHealth(1);
  GameObject& killer = Make("Killer", {-2, 1, 0});
  killer.transform().SetRotation(Quaternion::LookRotation(Vector3::right()));
  soldier->healthController->ReduceHealth(5000, &killer.transform(), false);
  EXPECT_TRUE(gm->currentSoldiers.empty());
  EXPECT_FALSE(soldier->healthController->healthCanvas->activeSelf());
  EXPECT_EQ(soldier->healthController->renderes[0]->material, soldier->healthController->deadMat);

  RagdollManager& ragdoll = *soldier->healthController->ragdollManager;
  Rigidbody& pelvis = *ragdoll.pelvisRb;
  // Still short of the three seconds after which a ragdoll freezes, so the limbs are read while
  // physics moves them.
  StepFor(2.5f);
  // Pushed east, away from its killer, and lying on the ground rather than under it.
  EXPECT_GT(pelvis.transform().position().x, 0.3f);
  for (const Ref<Rigidbody>& b : ragdoll.ragBodies) EXPECT_GT(b->transform().position().y, -0.3f);
  EXPECT_LT(pelvis.transform().position().y, 0.8f);
  Ref<GameObject> body = &soldier->gameObject();
  // The freeze comes at about 3 s, sinking from 1 to -7.5 at two units per second takes 4.25 s,
  // and removal follows 0.2 s later: about 7.5 s in all, against the 10.5 s waited.
  StepFor(8);
  EXPECT_FALSE(body) << "the frozen body should have sunk and gone";
}

}  // namespace
