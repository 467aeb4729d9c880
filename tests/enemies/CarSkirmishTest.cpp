#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VehicleFixture.h"
#include "army/BulletManagerSoldier.h"
#include "platform/anim/Animator.h"
#include "scene/BattleEffects.h"
#include "scene/SoldierTemplates.h"
#include "scene/UnitEffects.h"

namespace {

// The shipped car against real armed soldiers of the game, with their animations and blows:
// the car must keep its distance, come round and fire from range, and still go down to the
// soldiers that run it down.
class CarSkirmishTest : public VehicleFixture {
 protected:
  void SetUp() override {
    VehicleFixture::SetUp();
    pools = BattleEffects::Build(*scene);
    UnitEffects::Build(*scene, GameData::Current().units, pools.arrows);
  }

  // A landed soldier of card `type` at `at`, armed and animated as after the flight. Sturdy, so
  // the fight is about the car's driving and the soldiers' blows.
  SoldierController& Armed(int type, Vector3 at) {
    SoldierTemplates::Wiring w;
    w.gameManager = gm;
    w.landEffects = pools.landDust;
    w.appearWeaponEnabler = pools.weaponAppear;
    w.dodgeEnabler = pools.dodgeMarks;
    w.bulletManagerSoldier = pools.arrows;
    SoldierController& s =
        *scene->Instantiate(SoldierTemplates::Models(w)[1], at, Quaternion::identity())
             .GetComponent<SoldierController>();
    Step();
    s.armyType = type;
    s.TakeUpType();
    s.thisAnimator->SetController(SoldierTemplates::AnimationSet(type));
    s.Land();
    s.gameObject().SetTag("Soldier");
    s.healthController->hasDodge = false;
    s.healthController->currentHealth = 1e6f;
    gm->currentSoldiers.emplace_back(s.gameObject());
    return s;
  }

  BattleEffects::Pools pools;
};

struct Bearing {
  // The angle swept round `centre`, in degrees, over the positions seen.
  float swept = 0;
  bool started = false;
  float last = 0;
  void See(Vector3 p, Vector3 centre) {
    const float a = std::atan2(p.z - centre.z, p.x - centre.x) * 180.0f / 3.14159265f;
    if (started) {
      float d = a - last;
      while (d > 180) d -= 360;
      while (d < -180) d += 360;
      swept += std::abs(d);
    }
    started = true;
    last = a;
  }
};

TEST_F(CarSkirmishTest, TheShippedCarHoldsOffCirclesAndFiresFromRangeAndSoldiersRunItDown) {
  const VehicleData::Vehicle& v = Values();
  // A short blade, a long spear and a hammer: every reach must get at a car that drives on.
  const struct {
    const char* what;
    int type;
  } cases[] = {{"sword", 8}, {"spear", 7}, {"hammer", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Inside the car's sight, beyond its fire: it has to close in first.
    HummerControllerEnemy& car = Car({0, 1, v.fireRange + 15});
    SoldierController& soldier = Armed(c.type, {0, 1, 0});
    HealthControllerEnemy& health = Health(car);
    ASSERT_GT(v.sensorRadius, v.fireRange + 15);

    std::vector<float> shotRanges;
    float closest = 1e9f;
    Bearing round;
    int lastShots = bullets->bulletIndex;
    bool soldierRan = false;
    for (int i = 0; i < 90 * 60 && !car.triggerDeath; ++i) {
      Step();
      if (!car.engaged) continue;
      const float d = Vector3::Distance(car.transform().position(), soldier.transform().position());
      if (bullets->bulletIndex != lastShots) shotRanges.push_back(d);
      lastShots = bullets->bulletIndex;
      closest = std::min(closest, d);
      round.See(car.transform().position(), soldier.transform().position());
      soldierRan |= soldier.thisAnimator->GetBool("isRunning");
    }
    ASSERT_FALSE(shotRanges.empty()) << "the car never fired";
    // It opened fire from range, having stopped short of the soldier rather than charging it.
    EXPECT_GE(shotRanges.front(), v.stoppingDistance - 1);
    EXPECT_LE(shotRanges.front(), v.fireRange);
    // A good part of its fire came before the soldier could reach it.
    int fromRange = 0;
    for (float r : shotRanges) fromRange += r >= v.closeRange ? 1 : 0;
    EXPECT_GE(fromRange, 5);
    // It drove round the soldier, never into it: its nose kept a stride clear.
    EXPECT_GT(round.swept, 180) << "the car never came round";
    EXPECT_GT(closest, VehicleTemplates::kBodyLength * VehicleTemplates::kModelScale / 2 + 1)
        << "the car drove into the soldier";
    // The soldier ran at it and its blows destroyed it.
    EXPECT_TRUE(soldierRan);
    EXPECT_LT(closest, VehicleTemplates::kBodyLength);
    EXPECT_TRUE(car.triggerDeath) << "the soldier never destroyed the car; health left "
                                  << health.currentHealth;
    EXPECT_EQ(health.attacker.get(), &soldier.transform());
    gm->currentSoldiers.clear();
    scene->Destroy(car.gameObject());
    scene->Destroy(soldier.gameObject());
    Step();
  }
}

}  // namespace
