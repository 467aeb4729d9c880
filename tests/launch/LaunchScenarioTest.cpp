#include <cmath>
#include <functional>

#include "army/HealthController.h"
#include "army/RagdollManager.h"
#include "army/SoldierController.h"
#include "army/SoldierSensor.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "enemies/HealthControllerEnemy.h"
#include "launch/CameraHolder.h"
#include "launch/CatapultController.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "scene/GameSceneHarness.h"
#include "scene/Layers.h"
#include "scene/SoldierTemplates.h"

namespace {

// Level 2 of the real game scene: a sword-and-shield pair and a line of three spearmen go on the
// board, the battle button sends them to the catapult, a drag aims it and the release throws.
class LaunchScenario : public GameSceneHarness {
 protected:
  static constexpr int kShieldPair = 0;  // two cells across: two swords and two shields
  static constexpr int kSpearLine = 8;   // three cells across: three spears

  void SetUp() override {
    GameSceneHarness::SetUp();
    StartAt(2);
    Tap(Find("PlayButton"));
    Seconds(0.8f);
  }

  SoldierController& Soldier(int place) {
    return *gm().freeSoldiers[place]->GetComponent<SoldierController>();
  }
  CatapultController& Catapult() { return *gm().catapultController; }
  CameraHolder& Rig() { return *gm().cameraHolder; }

  // Runs frames until `done` holds, at most `seconds` of game time; false if it never did.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  void PlaceTwoCards() {
    // A hand of just these two designs, dealt by the reroll button.
    cm().possibleCards = {cm().totalCard1[kShieldPair], cm().totalCard1[kSpearLine]};
    Tap(Find("RerollButton"));
    ASSERT_NE(HandCardOf(kShieldPair), nullptr);
    ASSERT_NE(HandCardOf(kSpearLine), nullptr);
    DropHandCard(*HandCardOf(kShieldPair), 13);
    DropHandCard(*HandCardOf(kSpearLine), 18);
    ASSERT_EQ(gm().currentCards.size(), 2u);
  }
  // The battle button, then everything up to the moment the player may aim.
  void BattleUntilAiming() {
    Tap(Find("BattleButton"));
    ASSERT_TRUE(Until([&] { return !Catapult().threw; }, 15)) << "the bucket never got ready";
  }
  // A finger pressed at the screen's middle and drawn by `delta` pixels, held still a moment.
  void Drag(Vector2 delta) {
    const Vector2 from{360, 640};
    script.Press(from);
    for (int i = 1; i <= 10; ++i) script.MoveTo(from + delta * (i / 10.0f));
    script.Wait(40);
    RunScript();
  }
  void Release() {
    script.Release();
    RunScript();
  }
  bool AllLanded() {
    for (int p = 0; p < 5; ++p)
      if (!Soldier(p).landed) return false;
    return true;
  }
};

TEST_F(LaunchScenario, TwoCardsArmTheirPlacesInBoardOrderAndFillTheBucket) {
  PlaceTwoCards();
  Tap(Find("BattleButton"));
  Seconds(0.7f);  // the panel's 0.1 s wait and 0.5 s slide
  EXPECT_EQ(gm().bucketNeedCount, 5);
  // The claimed soldiers took their health with the grab; the rest of the row waits unarmed.
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Soldier(p).healthController->currentHealth, 1000) << p;
  EXPECT_EQ(Soldier(5).healthController->currentHealth, 0);

  ASSERT_TRUE(Until([&] { return Soldier(4).armyType != 0; }, 3));
  Seconds(0.6f);
  const int types[] = {8, 8, 7, 7, 7};
  for (int p = 0; p < 5; ++p) {
    SoldierController& s = Soldier(p);
    EXPECT_EQ(s.armyType, types[p]) << p;
    EXPECT_TRUE(s.weapons[types[p] - 1]->activeSelf()) << p;
    EXPECT_EQ(s.thisAnimator->controller(), SoldierTemplates::AnimationSet(types[p])) << p;
    // The shields flew to the sword soldiers only; spears reach twice as far.
    EXPECT_EQ(s.extraWeapons[0]->activeSelf(), types[p] == 8) << p;
    EXPECT_EQ(s.healthController->hasDodge, types[p] == 8) << p;
    EXPECT_FLOAT_EQ(s.attackDis, types[p] == 7 ? 6 : 3) << p;
  }
  EXPECT_EQ(Soldier(5).armyType, 0);
  EXPECT_EQ(Soldier(5).transform().position(), gm().freeSoldierPlaces[5]->transform().position());

  ASSERT_TRUE(Until([&] { return gm().bucketNeedCount == 0; }, 10)) << "the bucket never filled";
  ASSERT_EQ(gm().currentSoldiers.size(), 5u);
  for (const Ref<GameObject>& s : gm().currentSoldiers) {
    EXPECT_EQ(s->transform().parent(), Catapult().bucketT.get());
    const int place = s->GetComponent<SoldierController>()->bucketPlaceIndex;
    EXPECT_LT(Vector3::Distance(s->transform().position(),
                                gm().bucketPlaces[place]->transform().position()),
              0.3f);
  }
  ASSERT_TRUE(Until([&] { return !Catapult().threw; }, 3));
  EXPECT_TRUE(Catapult().thsiAniamtor->GetBool("Active"));
  EXPECT_TRUE(Catapult().aimingCircle->activeSelf());
  EXPECT_FALSE(Catapult().aimingText->activeSelf());  // the hint is level 1's only
  // The camera rig rides the bucket while the player aims.
  EXPECT_EQ(Rig().transform().parent(), Catapult().bucketT.get());
}

TEST_F(LaunchScenario, DraggingAimsTheBucketAndTheDotAndTheReleaseThrowsEveryone) {
  PlaceTwoCards();
  BattleUntilAiming();
  // 120 pixels right and 60 up at five degrees per pixel-second: yaw 10, tilt 5.
  Drag({120, 60});
  EXPECT_NEAR(Catapult().mouseX, 10, 1e-3f);
  EXPECT_NEAR(Catapult().mouseY, 5, 1e-3f);
  const Vector3 arm = Catapult().bucketT->localEulerAngles();
  EXPECT_NEAR(arm.y, 10, 0.5f);
  EXPECT_NEAR(arm.z, 355, 0.5f);
  // Right of and above the middle: u = 45/70, v = 20/30 of the square, on a 140 circle.
  const Vector2 dot = Catapult().aimingPoint->anchoredPosition();
  EXPECT_NEAR(dot.x, 40, 2);
  EXPECT_NEAR(dot.y, 46.7f, 2);

  Release();
  EXPECT_TRUE(Catapult().threw);
  EXPECT_FALSE(Catapult().aimingCircle->activeSelf());
  EXPECT_TRUE(Catapult().aimingPointTrans->gameObject().activeSelf());
  // The mark keeps the aim of the release; the dot itself moves once more in that frame.
  EXPECT_LT(Vector2::Distance(Catapult().aimingPointTrans->anchoredPosition(),
                              Catapult().aimingPoint->anchoredPosition()),
            1);
  EXPECT_GT(Catapult().aimingPointTrans->anchoredPosition().x, 30);
  ASSERT_TRUE(Until([&] { return !Soldier(0).rb->isKinematic; }, 1.5f)) << "the arm never let go";
  Frames(2);
  for (int p = 0; p < 5; ++p) {
    SoldierController& s = Soldier(p);
    EXPECT_EQ(s.transform().parent(), nullptr) << p;
    EXPECT_TRUE(s.windEffect->activeSelf()) << p;
    EXPECT_TRUE(s.thisAnimator->GetBool("inAir")) << p;
    // Everyone flies the same way: ten degrees right of the battlefield's axis, upwards.
    const Vector3 v = s.rb->velocity();
    EXPECT_NEAR(std::atan2(v.x, v.z) * Mathf::kRad2Deg, 10, 1) << p;
    EXPECT_GT(v.y, 5) << p;
  }
  EXPECT_FALSE(Catapult().theBall->isKinematic);
  ASSERT_TRUE(Until([&] { return Rig().follow; }, 0.5f));
}

TEST_F(LaunchScenario, ThrownSoldiersLandAsFightingSoldiersAndBlastTheEnemyLine) {
  PlaceTwoCards();
  BattleUntilAiming();
  Drag({120, 60});
  Release();
  ASSERT_TRUE(Until([&] { return AllLanded(); }, 8)) << "not everyone came down";
  for (int p = 0; p < 5; ++p) {
    SoldierController& s = Soldier(p);
    EXPECT_EQ(s.gameObject().tag(), "Soldier") << p;
    EXPECT_EQ(s.gameObject().layer(), Layers::kLandedSoldier) << p;
    EXPECT_NEAR(s.transform().position().y, 1, 0.35f) << p;
    EXPECT_GT(s.transform().position().z, 40) << p;  // out on the battlefield
    EXPECT_TRUE(s.sensor->gameObject().activeSelf()) << p;
    EXPECT_FALSE(s.windEffect->activeSelf()) << p;
    EXPECT_EQ(s.rb->constraints, RigidbodyConstraints::FreezeRotation) << p;
  }
  EXPECT_TRUE(gm().oneLanded);
  EXPECT_TRUE(gm().dirtLandEffect->activeSelf());
  int dust = 0;
  for (const Ref<GameObject>& copy : Soldier(0).landEffects->objects)
    dust += copy->activeSelf() ? 1 : 0;
  EXPECT_GE(dust, 1);

  // The volley came down on the enemy line: every enemy it touched took the flight's blast.
  int blasted = 0;
  for (HealthControllerEnemy* e : scene().FindObjectsOfType<HealthControllerEnemy>(true)) {
    const float lost = e->maxHealth - e->currentHealth;
    EXPECT_NEAR(std::remainder(lost, 350.0f), 0, 1e-3f) << e->gameObject().name();
    blasted += lost > 0 ? 1 : 0;
  }
  EXPECT_GE(blasted, 1);

  // Two seconds after the gate the rig hovers over the soldiers, looking down at 40 degrees.
  ASSERT_TRUE(Until([&] { return Rig().followSoldiers; }, 4));
  Seconds(3);
  Vector3 middle;
  for (int p = 0; p < 5; ++p) middle += Soldier(p).transform().position() / 5.0f;
  EXPECT_LT(Vector3::Distance(Rig().transform().position(), middle + Rig().landOffset), 1.5f);
  EXPECT_NEAR(Rig().transform().eulerAngles().x, 40, 2);
}

TEST_F(LaunchScenario, LandedSoldiersCutDownTheEnemiesThatEngageThem) {
  PlaceTwoCards();
  BattleUntilAiming();
  Drag({-200, -40});  // well left of the enemy line and short of it
  Release();
  ASSERT_TRUE(Until([&] { return AllLanded(); }, 8));
  Seconds(0.5f);

  // An enemy steps up to a swordsman and to a spearman and engages each, as enemies do.
  const int coins = gm().coinCount;
  struct Duel {
    int place;
    HealthControllerEnemy* enemy;
    int flashes = 0;
  } duels[] = {{0, nullptr}, {2, nullptr}};
  for (Duel& d : duels) {
    Transform& s = Soldier(d.place).transform();
    GameObject& e = scene().Instantiate(gm().allEnemies[0], s.position() + s.forward() * 2,
                                        Quaternion::LookRotation(-s.forward()));
    d.enemy = e.GetComponent<HealthControllerEnemy>();
    d.enemy->maxHealth = 300;  // before its first frame sets its health
    Soldier(d.place).SetAttackTarget(&e.transform());
  }
  Frame();
  const float hits[] = {gm().cardDamages[7], gm().cardDamages[6]};  // sword, spear; level 1
  bool numbersShown[2] = {false, false};
  bool bloodShown = false;
  ASSERT_TRUE(Until(
      [&] {
        for (int i = 0; i < 2; ++i) {
          Duel& d = duels[i];
          if (!d.enemy->isDead && d.enemy->renderes[0]->material == d.enemy->whiteMat) d.flashes++;
          for (const Ref<Text>& t : d.enemy->damageEnabler->damageTexts)
            if (t->gameObject().activeInHierarchy() &&
                t->text() == std::to_string(static_cast<int>(hits[i])))
              numbersShown[i] = true;
        }
        for (const Ref<GameObject>& b : duels[0].enemy->bloodEnabler->objects)
          bloodShown |= b->activeSelf();
        return duels[0].enemy->isDead && duels[1].enemy->isDead;
      },
      30))
      << "health left " << duels[0].enemy->currentHealth << " and "
      << duels[1].enemy->currentHealth;
  for (int i = 0; i < 2; ++i) {
    Duel& d = duels[i];
    EXPECT_TRUE(numbersShown[i]) << i;
    EXPECT_GT(d.flashes, 0) << i;
    // Whole blows of the type damage, and the last one finished it.
    EXPECT_NEAR(std::remainder(300 - d.enemy->currentHealth, hits[i]), 0, 1e-3f) << i;
    EXPECT_GT(d.enemy->currentHealth, -hits[i]) << i;
    EXPECT_EQ(d.enemy->gameObject().tag(), "Untagged") << i;
    EXPECT_EQ(d.enemy->renderes[0]->material, d.enemy->deadMat) << i;
    EXPECT_FALSE(d.enemy->healthCanvas->activeSelf()) << i;
  }
  EXPECT_EQ(gm().coinCount, coins + 2 * duels[0].enemy->enemyValue);
  EXPECT_TRUE(bloodShown);

  // The fallen are loose bodies pushed away from their killers, frozen three seconds later,
  // then sunk and gone.
  RagdollManager& ragdoll = *duels[0].enemy->ragdollManager;
  Rigidbody& pelvis = *ragdoll.pelvisRb;
  EXPECT_FALSE(pelvis.isKinematic);
  EXPECT_FALSE(ragdoll.animator->enabled());
  const Vector3 fellFrom = pelvis.transform().position();
  Seconds(1);
  const Vector3 away = pelvis.transform().position() - fellFrom;
  const Vector3 push = duels[0].enemy->transform().position() - Soldier(0).transform().position();
  EXPECT_GT(Vector3::Dot(Vector3(away.x, 0, away.z), Vector3(push.x, 0, push.z)), 0);
  Seconds(2.2f);
  EXPECT_TRUE(pelvis.isKinematic);
  Ref<GameObject> corpse = &duels[0].enemy->gameObject();
  ASSERT_TRUE(Until([&] { return !corpse; }, 8)) << "the corpse never went away";
  // The soldiers dropped their dead targets; what they fight now are living enemies of the
  // formation, which the ring sent out meanwhile.
  Frames(2);
  size_t targets = 0;
  for (const Duel& d : duels) targets += Soldier(d.place).attackTargets.size();
  EXPECT_GT(targets, 0u) << "neither soldier took up a living enemy";
  for (const Duel& d : duels)
    for (const Ref<Transform>& target : Soldier(d.place).attackTargets) {
      ASSERT_TRUE(target);
      EXPECT_EQ(target->gameObject().tag(), "Enemy") << target->gameObject().name();
      EXPECT_FALSE(target->GetComponent<HealthControllerEnemy>()->isDead)
          << target->gameObject().name();
    }
}

}  // namespace
