/*
 * Follows a weapon from a card on the board to a soldier in the waiting row. A card's box claims
 * the next waiting soldiers through the match controller, one for each main weapon; the weapon
 * waits a second, flies to the soldier's hand, hides and arms him, and he then runs off with the
 * animations of his type. The controller's `freeSoldierNumber` is the shared state: it counts the
 * claimed places and so names the next one, until a refill sets it back to zero. Most tests make
 * the row first, then the card, and run a frame before enabling the weapons, because weapons take
 * their card's type when they start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "army/BoxController.h"
#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "army/WeaponController.h"
#include "board/CardController.h"
#include "effects/Enabler.h"
#include "support/BattleFixture.h"
#include "support/SoldierKit.h"

namespace {

// Adds a waiting row and a pool of arming flashes to the battle fixture. The row is not filled
// here: a test calls MakeRow itself, and Waiting is valid only after that.
class ArmingTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // The waiting row: 25 places a few units left of the board, facing the catapult.
    for (int i = 0; i < 25; ++i)
      gm->freeSoldierPlaces.emplace_back(&Make("Place" + std::to_string(i), {-8, 1, 2.0f * i}));
    // The single recipe makes whichever soldier is built look the same, so tests can compare
    // places without caring which kind was picked.
    gm->allFreeSoldiers = {SoldierKit::Recipe()};
    GameObject& flashes = Make("Flashes");
    appear = &flashes.AddComponent<Enabler>();
    for (int i = 0; i < 4; ++i) {
      GameObject& f = Make("Flash", {}, &flashes.transform());
      f.SetActive(false);
      appear->objects.emplace_back(f);
    }
    // Kept equal to the number of flashes made above.
    appear->totalObject = 4;
  }

  // A placed card of `type` with `mains` main weapons lying in its box.
  BoxController& Card(int type, int mains, Vector3 at = {0, 0.5f, -4}) {
    // The card's type and its weapon list are filled in before construction ends, so no component
    // starts with a half-built card.
    scene->BeginConstruction();
    GameObject& card = Make("Card", at);
    auto& record = card.AddComponent<CardController>();
    record.cardType = type;
    record.neededCells = mains;
    auto& box = card.AddComponent<BoxController>();
    for (int i = 0; i < mains; ++i) {
      GameObject& w = Make("Weapon", at + Vector3(0.5f * i, 0.2f, 0), &card.transform());
      w.AddComponent<WeaponController>();
      box.weapons.emplace_back(w);
    }
    scene->EndConstruction();
    return box;
  }
  static WeaponController& Weapon(BoxController& box, int i) {
    return *box.weapons[i]->GetComponent<WeaponController>();
  }
  SoldierController& Waiting(int place) {
    return *gm->freeSoldiers[place]->GetComponent<SoldierController>();
  }
  // The flash pool is handed to the soldiers standing in the row now. Soldiers made by a later
  // refill do not get it from here.
  void MakeRow() {
    gm->MakeFreeSoldiers(25, true);
    for (int i = 0; i < 25; ++i) Waiting(i).appearWeaponEnabler = appear;
  }

  Enabler* appear = nullptr;
};

TEST_F(ArmingTest, TheRowFillsEveryPlaceInOrder) {
  MakeRow();
  ASSERT_EQ(gm->freeSoldiers.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(Waiting(i).bucketPlaceIndex, i);
    EXPECT_EQ(Waiting(i).transform().position(), gm->freeSoldierPlaces[i]->transform().position());
    EXPECT_EQ(Waiting(i).armyType, 0);
  }
  // Filling the row claims nobody, so the next soldier to be claimed is the one at place 0.
  EXPECT_EQ(gm->freeSoldierNumber, 0);
}

TEST_F(ArmingTest, TwoCardsArmPlacesInBoardOrder) {
  MakeRow();
  BoxController& first = Card(4, 2);
  BoxController& second = Card(5, 3, {4, 0.5f, -4});
  Step();  // weapons take their card's type when they start
  first.EnableWeapons();
  second.EnableWeapons();
  // Two weapons claim places 0 and 1, and the next card's three carry on with 2, 3 and 4. The
  // order of the EnableWeapons calls decides who gets which type.
  EXPECT_EQ(gm->freeSoldierNumber, 5);
  EXPECT_EQ(Weapon(first, 0).soldierTarget.get(), &Waiting(0));
  EXPECT_EQ(Weapon(first, 1).soldierTarget.get(), &Waiting(1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Weapon(second, i).soldierTarget.get(), &Waiting(2 + i));
  // Everyone claimed grabs at once and is given the health of the weapon's level.
  Step();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(Waiting(i).healthController->currentHealth, 1000);
    EXPECT_EQ(Waiting(i).thisAnimator->currentStateName(), "Grab");
  }
  // Place 5 is the first one unclaimed, which shows that the claim stops at the right soldier.
  EXPECT_EQ(Waiting(5).thisAnimator->currentStateName(), "Idle");
  // Long enough for the one-second wait and the flight. The type changes only when the weapon
  // arrives, not when the soldier is claimed.
  StepFor(4);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Waiting(i).armyType, 4);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(Waiting(i).armyType, 5);
  EXPECT_EQ(Waiting(5).armyType, 0);
}

TEST_F(ArmingTest, AWeaponWaitsASecondThenFliesAndHandsItselfOver) {
  MakeRow();
  BoxController& box = Card(2, 1);
  Step();
  const Vector3 inBox = box.weapons[0]->transform().position();
  box.EnableWeapons();
  SoldierController& soldier = Waiting(0);
  // The two steps bracket the one-second wait: at 0.95 s the weapon has not moved, at 1.05 s it
  // has.
  StepFor(0.95f);
  EXPECT_EQ(box.weapons[0]->transform().position(), inBox);
  StepFor(0.1f);
  EXPECT_NE(box.weapons[0]->transform().position(), inBox);
  // Flies until within a unit of the hand mount, then hides and arms the soldier.
  while (box.weapons[0]->activeSelf() && Time::time() < 10) {
    // Measured before the frame runs, because the weapon decides from where it stands at the start
    // of it. If it is still visible afterwards, it must have been more than a unit away. The time
    // limit of the loop turns a weapon that never arrives into a failure instead of a hang.
    const float before = Vector3::Distance(box.weapons[0]->transform().position(),
                                           soldier.weaponParents[0]->position());
    Step();
    if (box.weapons[0]->activeSelf()) {
      EXPECT_GT(before, 1.0f);
    }
  }
  const double arrived = Time::time();
  EXPECT_FALSE(box.weapons[0]->activeSelf());
  EXPECT_EQ(soldier.armyType, 2);
  // Types count from 1 and the soldier's weapon list from 0, so type 2 shows entry 1.
  EXPECT_TRUE(soldier.weapons[1]->activeSelf());
  EXPECT_FALSE(soldier.weapons[0]->activeSelf());
  // The flash shows at mount 0.
  EXPECT_TRUE(appear->objects[0]->activeSelf());
  EXPECT_EQ(appear->objects[0]->transform().position(), soldier.weaponParents[0]->position());
  // 0.3 s later "idle", 0.2 s after that the type's animation set and the run to the bucket.
  StepFor(0.25f);
  EXPECT_EQ(soldier.thisAnimator->controller(), SoldierKit::Unarmed());
  // 0.25 + 0.3 = 0.55 s after arrival, just past the 0.5 s that the two delays add up to.
  StepFor(0.3f);
  EXPECT_EQ(soldier.thisAnimator->controller(), SoldierKit::Armed(2));
  EXPECT_TRUE(soldier.thisAnimator->GetBool("isRunning"));
  EXPECT_LT(Time::time() - arrived, 0.6);
}

TEST_F(ArmingTest, AMountAlreadyInReachIsReachedRightAfterTheWait) {
  MakeRow();
  SoldierController& soldier = Waiting(0);
  // Card lays the weapon 0.2 above the card, so it starts 0.5 - 0.2 = 0.3 units below the mount,
  // inside the one-unit reach. It still has to sit out the full second: being near shortens the
  // flight, not the wait.
  BoxController& box = Card(1, 1, soldier.weaponParents[0]->position() + Vector3(0, -0.5f, 0));
  Step();
  box.EnableWeapons();
  StepFor(0.97f);
  EXPECT_TRUE(box.weapons[0]->activeSelf());
  StepFor(0.05f);
  EXPECT_FALSE(box.weapons[0]->activeSelf());
  EXPECT_EQ(soldier.armyType, 1);
}

TEST_F(ArmingTest, MergedCardsArmStrongerSoldiers) {
  MakeRow();
  BoxController& box = Card(3, 2);
  // Two raises take the weapon from level 1 to 3. They come before the first frame, so starting
  // must not reset the level.
  box.ChangeWeaponLevels();
  box.ChangeWeaponLevels();
  Step();
  box.EnableWeapons();
  // Level and health pass to the soldier during EnableWeapons itself; no frame runs in between.
  // Health is 1000 a level, so level 3 gives 3000.
  EXPECT_EQ(Waiting(0).armyLevel, 3);
  EXPECT_FLOAT_EQ(Waiting(0).healthController->currentHealth, 3000);
  EXPECT_FLOAT_EQ(Waiting(1).healthController->currentHealth, 3000);
}

TEST_F(ArmingTest, TypesChangeReachOrDodging) {
  struct Case {
    int type;
    float reach;
    bool dodge;
  };
  const Case cases[] = {{1, 3, false}, {7, 6, false}, {8, 3, true}, {9, 12, false}};
  // Each case takes a fresh soldier, so a reach or dodge set by one type cannot leak into the
  // next.
  MakeRow();
  int place = 0;
  for (const Case& c : cases) {
    SoldierController& soldier = Waiting(place++);
    soldier.AppearTheWeapon(c.type);
    EXPECT_FLOAT_EQ(soldier.attackDis, c.reach) << c.type;
    EXPECT_EQ(soldier.healthController->hasDodge, c.dodge) << c.type;
    EXPECT_TRUE(soldier.weapons[c.type - 1]->activeSelf());
  }
}

// The extra is linked to its main weapon and takes over that weapon's soldier instead of claiming
// one, which is why one place is used for two weapons. `extraIndex` picks the entry of the
// soldier's extra weapons that appears, and the soldier's type still comes from the main weapon:
// 8, not 3.
TEST_F(ArmingTest, AnExtraWeaponJoinsItsMainWeaponsSoldier) {
  MakeRow();
  BoxController& box = Card(8, 1);
  GameObject& shield = Make("Shield", {1, 0.7f, -4}, &box.transform());
  auto& extra = shield.AddComponent<WeaponController>();
  extra.itsExtra = true;
  extra.weaponType = 3;  // an extra's own type arms nobody
  extra.extraIndex = 0;
  extra.weaponParentIndex = 1;
  extra.connectedWeapon = &Weapon(box, 0);
  box.hasExtraWeapons = true;
  box.extraWeapons = {&shield};
  Step();
  box.EnableWeapons();
  EXPECT_EQ(gm->freeSoldierNumber, 1);
  SoldierController& soldier = Waiting(0);
  EXPECT_EQ(extra.soldierTarget.get(), &soldier);
  StepFor(4);
  EXPECT_FALSE(shield.activeSelf());
  EXPECT_TRUE(soldier.extraWeapons[0]->activeSelf());
  EXPECT_EQ(soldier.armyType, 8);
}

TEST_F(ArmingTest, BoxesTakeTheirWeaponsBackAndKeepTheirLevels) {
  MakeRow();
  BoxController& box = Card(6, 2);
  box.ChangeWeaponLevels();
  Step();
  // Taken before the weapons leave, as the pose they must return to after being hidden at the
  // soldier's hand.
  const Vector3 place = box.weapons[1]->transform().position();
  const Quaternion turn = box.weapons[1]->transform().rotation();
  box.EnableWeapons();
  StepFor(4);
  EXPECT_FALSE(box.weapons[1]->activeSelf());
  box.GetWeaponsBack();
  EXPECT_TRUE(box.weapons[1]->activeSelf());
  EXPECT_EQ(box.weapons[1]->transform().position(), place);
  EXPECT_EQ(box.weapons[1]->transform().rotation(), turn);
  EXPECT_EQ(Weapon(box, 1).weaponLevel, 2);
}

TEST_F(ArmingTest, ARefillReplacesOnlyTheUsedPlaces) {
  MakeRow();
  std::vector<GameObject*> before;
  for (const Ref<GameObject>& s : gm->freeSoldiers) before.push_back(s.get());
  for (int i = 0; i < 7; ++i) gm->FreeSoldier();
  // The count passed is the number of claimed places, here 7, so places 0 to 6 get new soldiers
  // and the rest are left alone. The call also sets the counter back to zero.
  gm->MakeFreeSoldiers(gm->freeSoldierNumber, false);
  ASSERT_EQ(gm->freeSoldiers.size(), 25u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NE(gm->freeSoldiers[i].get(), before[i]);
    EXPECT_EQ(Waiting(i).bucketPlaceIndex, i);
  }
  for (int i = 7; i < 25; ++i) EXPECT_EQ(gm->freeSoldiers[i].get(), before[i]);
  // The replaced soldiers are on the battlefield: untouched.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(before[i]->activeSelf());
  EXPECT_EQ(gm->freeSoldierNumber, 0);
  // With the counter back at zero, the next claim gets the new soldier at place 0.
  EXPECT_EQ(gm->FreeSoldier(), gm->freeSoldiers[0].get());
}

TEST_F(ArmingTest, MoreWeaponsThanWaitingSoldiersArmNobody) {
  MakeRow();
  for (int i = 0; i < 25; ++i) gm->FreeSoldier();
  // The row has no 26th soldier, so the claim returns null and callers must cope with it.
  EXPECT_EQ(gm->FreeSoldier(), nullptr);
  BoxController& box = Card(1, 1);
  Step();
  box.EnableWeapons();
  StepFor(2);
  // After 2 s, well past the wait, the weapon without a soldier has not flown or hidden.
  EXPECT_FALSE(Weapon(box, 0).soldierTarget);
  EXPECT_TRUE(box.weapons[0]->activeSelf());
}

TEST(WeaponMount, HeldWeaponsTurnByMinusNinetyAboutXAndNinetyAboutZ) {
  const Quaternion q = Quaternion::Euler(-90, 0, 90);
  // A quaternion and its negative are the same turn, so the sign of the dot product is dropped
  // before comparing with 1.
  EXPECT_GT(std::abs(Quaternion::Dot(q, WeaponController::kMountOffset)), 0.99999f);
}

}  // namespace
