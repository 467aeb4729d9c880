// A thrown soldier that comes down on an enemy car: whatever part of the car it meets, it ends
// standing on the ground beside the car, never on it or inside it.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/VehicleFixture.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "scene/SoldierTemplates.h"

namespace {

class CarLanding : public VehicleFixture {
 protected:
  // A soldier in flight as the catapult leaves it: loose, solid, on the flying layer.
  SoldierController& Thrown(Vector3 at, Vector3 velocity) {
    SoldierController& s = SoldierKit::Build(*scene, at);
    s.gameObject().SetLayer(Layers::kSoldier);
    s.groundLayer = Layers::Bit(Layers::kGround);
    s.rayDis1 = SoldierTemplates::kGroundLookAhead;
    s.vehicleLayer = Layers::Bit(Layers::kEnemy);
    s.armyType = 1;
    s.rb->isKinematic = false;
    s.rb->SetVelocity(velocity);
    return s;
  }
  // The car's body as seen from above, grown by a soldier's radius.
  static bool OverTheCar(const HummerControllerEnemy& car, Vector3 p) {
    const Bounds b = car.thisCollider->bounds();
    return std::fabs(p.x - b.center.x) < b.extents.x + 0.4f &&
           std::fabs(p.z - b.center.z) < b.extents.z + 0.4f;
  }
};

struct Drop {
  const char* label;
  Vector3 offset;  // from the car's middle, where the soldier comes down
  Vector3 velocity;
};

class CarLandingDrops : public CarLanding, public testing::WithParamInterface<Drop> {};

TEST_P(CarLandingDrops, TheSoldierEndsOnTheGroundBesideTheCar) {
  const Drop& d = GetParam();
  HummerControllerEnemy& car = Car({0, 1, 30});
  car.SetEnabled(false);  // parked, so only the landing moves anything
  Step();
  SoldierController& s = Thrown(Vector3{0, 1, 30} + d.offset, d.velocity);
  StepFor(4.0f);
  const Vector3 p = s.transform().position();
  EXPECT_TRUE(s.landed) << d.label << " at " << p.y;
  EXPECT_NEAR(p.y, 1.0f, 0.15f) << d.label;
  EXPECT_FALSE(OverTheCar(car, p)) << d.label << ": left at " << p.x << ", " << p.z;
}

INSTANTIATE_TEST_SUITE_P(
    Drops, CarLandingDrops,
    testing::Values(Drop{"onto the roof's middle", {0, 6, 0}, {0, -8, 0}},
                    Drop{"onto the bonnet, flying on", {0, 5, -2}, {0, -6, 3}},
                    Drop{"onto a side, flying across", {1.2f, 5, 0}, {2, -6, 0}},
                    Drop{"onto the rear corner", {-1.3f, 5, 2.3f}, {0, -8, 0}}));

// Among the enemy line the soldier stays where it came down: only a car's body is stepped out of.
TEST_F(CarLanding, AFootSoldierOnTheCarLayerIsNoCarToHopOutOf) {
  GameObject& enemy = Make("Enemy", {0, 1, 30});
  enemy.SetLayer(Layers::kEnemy);
  auto& body = enemy.AddComponent<CapsuleCollider>();
  body.radius = 0.45f;
  body.height = 2;
  body.isTrigger = true;
  Step();
  SoldierController& s = Thrown({0.3f, 6, 30}, {0, -8, 0});
  StepFor(2.0f);
  ASSERT_TRUE(s.landed);
  const Vector3 p = s.transform().position();
  EXPECT_NEAR(p.x, 0.3f, 0.3f);
  EXPECT_NEAR(p.z, 30.0f, 0.3f);
}

}  // namespace
