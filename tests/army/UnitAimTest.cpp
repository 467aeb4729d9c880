// The aiming step the standing units share: which parts turn, when a unit counts as aligned,
// and the fire-when-aligned-and-reloaded frame.
#include <gtest/gtest.h>

#include <vector>

#include "army/Forces/UnitAim.h"
#include "support/BattleFixture.h"

namespace {

// Stands in for a unit's sensor: remembers what the unit reported.
class ReportingSensor : public Component {
 public:
  void CheckTargets(Transform* t) { reported.push_back(t); }
  std::vector<Transform*> reported;
};

// The fields ReloadingStep works on, as every reloading unit has them.
struct ReloadingUnit {
  bool engaged = false;
  Ref<Transform> shootingTarget;
  Ref<ReportingSensor> attackSensor;
  Vector3 targetDir;
  bool readyToShoot = false;
  float shootDelta = 0;
  float shootTime = 1;
};

class UnitAimTest : public BattleFixture {
 protected:
  // A body at the origin facing +z with a gun on it, and an enemy off to its right.
  void SetUp() override {
    BattleFixture::SetUp();
    body = &Make("Body").transform();
    gun = &Make("Gun", {0, 0.5f, 0}, body).transform();
    GameObject& e = Make("Enemy", {10, 0, 0});
    e.SetTag("Enemy");
    enemy = &e.transform();
  }
  static float Turned(const Quaternion& q) { return Quaternion::Angle(q, Quaternion::identity()); }

  Transform* body = nullptr;
  Transform* gun = nullptr;
  Transform* enemy = nullptr;
};

TEST_F(UnitAimTest, OnlyThePartsGivenARateTurnAndTheBodyDecidesAlignment) {
  struct Case {
    const char* what;
    bool withGun;
    float gunRate, bodyRate;
    bool gunTurns, bodyTurns;
  };
  const Case cases[] = {
      {"body alone", false, 0, 7, false, true},
      {"gun alone", true, 20, 0, true, false},
      {"gun and body", true, 20, 5, true, true},
      {"a gun without a rate", true, 0, 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body->SetRotation(Quaternion::identity());
    gun->SetLocalRotation(Quaternion::identity());
    const UnitAim::Turning turning{c.withGun ? gun : nullptr, c.gunRate, c.bodyRate};
    Vector3 dir;
    Time::BeginFrame(kFrame);
    const bool alignedAtOnce = UnitAim::Track(*body, *enemy, turning, dir);
    // Aimed at the middle of the target, one unit above its origin.
    EXPECT_FLOAT_EQ(dir.x, 10);
    EXPECT_FLOAT_EQ(dir.y, 1);
    EXPECT_FLOAT_EQ(dir.z, 0);
    EXPECT_FALSE(alignedAtOnce);
    // The gun's own turn shows on its mount; the body's turn only carries it.
    EXPECT_EQ(Turned(gun->localRotation()) > 0.5f, c.gunTurns);
    // The gun turns first, from its rest on the unturned body, and is then carried along.
    if (c.gunTurns) {
      const Quaternion gunTurn = Quaternion::Slerp(
          Quaternion::identity(), Quaternion::LookRotation(dir), kFrame * c.gunRate);
      EXPECT_LT(Quaternion::Angle(gun->localRotation(), gunTurn), 0.01f);
    }
    EXPECT_EQ(Turned(body->rotation()) > 0.5f, c.bodyTurns);
    bool aligned = false;
    for (int i = 0; i < 300; ++i) {
      Time::BeginFrame(kFrame);
      aligned = UnitAim::Track(*body, *enemy, turning, dir);
    }
    // A body that never turns never faces a target off to its side, whatever its gun does.
    EXPECT_EQ(aligned, c.bodyRate > 0);
  }
}

TEST_F(UnitAimTest, AReloadingUnitFiresOnceAlignedAndReloadedAndReloadsWhileIdle) {
  ReloadingUnit u;
  u.engaged = true;
  u.shootingTarget = enemy;
  u.readyToShoot = true;
  int shots = 0;
  std::vector<int> shotFrames;
  auto frame = [&](int i, Transform* aimer) {
    Time::BeginFrame(0.1f);
    UnitAim::ReloadingStep(u, aimer, {.bodyRate = 5}, [&] {
      ++shots;
      shotFrames.push_back(i);
    });
  };
  // Reloaded from the start, it still waits until it faces the target.
  frame(0, body);
  EXPECT_EQ(shots, 0);
  for (int i = 1; i < 40; ++i) frame(i, body);
  ASSERT_EQ(shotFrames.size(), 4u);
  EXPECT_GT(shotFrames[0], 1);
  // Then one shot each time the reload of 1 s has run out: ten frames of 0.1 s apart, give or
  // take the frame in which the reload crossed zero.
  for (size_t k = 1; k < shotFrames.size(); ++k) {
    EXPECT_GE(shotFrames[k] - shotFrames[k - 1], 10);
    EXPECT_LE(shotFrames[k] - shotFrames[k - 1], 11);
  }

  // Idle, the reload still runs out, and the unit fires the first frame it is engaged again.
  u.engaged = false;
  frame(100, body);
  for (int i = 101; i < 115; ++i) frame(i, body);
  EXPECT_TRUE(u.readyToShoot);
  EXPECT_EQ(shots, 4);
  u.engaged = true;
  frame(115, body);
  EXPECT_EQ(shots, 5);

  // Without an aimer it neither fires nor stops reloading.
  for (int i = 116; i < 140; ++i) frame(i, nullptr);
  EXPECT_EQ(shots, 5);
  EXPECT_TRUE(u.readyToShoot);
}

TEST_F(UnitAimTest, AFallenTargetIsReportedToTheSensorAndNotFiredAt) {
  ReportingSensor& sensor = Make("Sensor").AddComponent<ReportingSensor>();
  ReloadingUnit u;
  u.engaged = true;
  u.shootingTarget = enemy;
  u.attackSensor = &sensor;
  u.readyToShoot = true;
  body->SetRotation(Quaternion::LookRotation(enemy->position() + Vector3::up()));
  // A dead enemy loses its tag.
  enemy->gameObject().SetTag("Untagged");
  int shots = 0;
  Time::BeginFrame(kFrame);
  UnitAim::ReloadingStep(u, body, {.bodyRate = 5}, [&] { ++shots; });
  EXPECT_EQ(shots, 0);
  ASSERT_EQ(sensor.reported.size(), 1u);
  EXPECT_EQ(sensor.reported[0], enemy);
  // Tagged again, the same frame fires at once: the unit already faces it.
  enemy->gameObject().SetTag("Enemy");
  Time::BeginFrame(kFrame);
  UnitAim::ReloadingStep(u, body, {.bodyRate = 5}, [&] { ++shots; });
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(sensor.reported.size(), 1u);
}

}  // namespace
