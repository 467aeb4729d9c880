// When a health bar shows: only while it tells the player something. Through the game's own
// enemy figure and its bar, seen by a camera like the battle's.
#include <gtest/gtest.h>

#include <vector>

#include "effects/HealthLook.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "scene/EnemyDummy.h"
#include "support/BattleFixture.h"

namespace {

struct RuleCase {
  float fraction, sinceHit, pixels;
  bool shows;
};

TEST(HealthBarRule, ABarShowsWhileItTellsSomething) {
  const float kMin = HealthLook::kBarMinPixels, kLow = HealthLook::kBarLowFraction;
  const float kFor = HealthLook::kBarShowSeconds;
  const RuleCase cases[] = {
      {0.6f, 0.5f, 100, true},          // just hit, near
      {1.0f, 0.5f, 100, false},         // full: nothing to tell
      {2.5f, 0.5f, 100, false},         // a strong soldier's over-full bar
      {0.0f, 0.5f, 100, false},         // dead
      {-0.1f, 0.5f, 100, false},        // overkilled
      {0.6f, 0.5f, kMin - 1, false},    // a sliver far away
      {0.6f, 0.5f, kMin, true},         // just readable
      {0.6f, kFor, 100, true},          // the last moment after a hit
      {0.6f, kFor + 0.1f, 100, false},  // the fight moved on
      {kLow, kFor + 9, 100, true},      // low health shows for good
      {kLow + 0.01f, kFor + 9, 100, false},
      {0.1f, kFor + 9, kMin - 1, false},  // low, but too far to read
  };
  for (const RuleCase& c : cases)
    EXPECT_EQ(HealthLook::BarTellsSomething(c.fraction, c.sinceHit, c.pixels), c.shows)
        << c.fraction << " of full, " << c.sinceHit << " s after a hit, " << c.pixels << " px";
}

class HealthBarSceneTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Screen::SetSize(720, 1280);
    GameObject& eye = Make("Camera", {0, 8, -10});
    eye.SetTag("MainCamera");
    eye.transform().LookAt({0, 0, 10});
    camera = &eye.AddComponent<Camera>();
    wiring.gameCamera = camera;
    wiring.maxHealth = 1000;
  }
  HealthControllerEnemy& EnemyAt(Vector3 at) {
    GameObject& e = scene->Instantiate(EnemyDummy::Recipe(wiring), at, Quaternion::identity());
    Step();
    return *e.GetComponent<HealthControllerEnemy>();
  }
  static bool Shown(const HealthControllerEnemy& h) {
    return h.healthCanvas && h.healthCanvas->activeInHierarchy() &&
           h.healthCanvas->GetComponent<Canvas>()->enabled();
  }

  EnemyDummy::Wiring wiring;
  Camera* camera = nullptr;
};

TEST_F(HealthBarSceneTest, NearHurtFiguresShowTheirBarsFarOnesAndOldHurtsDoNot) {
  HealthControllerEnemy& near = EnemyAt({0, 1, 5});
  HealthControllerEnemy& far = EnemyAt({0, 1, 400});
  EXPECT_FALSE(Shown(near));  // full
  near.ReduceHealth(300, nullptr, false, false);
  far.ReduceHealth(300, nullptr, false, false);
  Step();
  EXPECT_TRUE(Shown(near));
  EXPECT_FALSE(Shown(far));
  EXPECT_GT(near.BarPixels(), HealthLook::kBarMinPixels);
  EXPECT_LT(far.BarPixels(), HealthLook::kBarMinPixels);

  // The camera comes near the far one while its hurt is fresh: its bar shows.
  camera->transform().SetPosition({0, 8, 380});
  Step();
  EXPECT_TRUE(Shown(far));
  camera->transform().SetPosition({0, 8, -10});

  // Left alone, the hurt one's bar goes; a new hit brings it back, facing the camera.
  StepFor(HealthLook::kBarShowSeconds + 0.2f);
  EXPECT_FALSE(Shown(near));
  near.ReduceHealth(100, nullptr, false, false);
  Step();
  EXPECT_TRUE(Shown(near));
  // Low on health it stays.
  near.ReduceHealth(300, nullptr, false, false);
  StepFor(HealthLook::kBarShowSeconds + 1);
  EXPECT_TRUE(Shown(near));
  near.ReduceHealth(1000, nullptr, false, false);
  Step();
  EXPECT_FALSE(Shown(near));
}

TEST_F(HealthBarSceneTest, OverAMeleeOnlyTheNearestBarsShow) {
  // A column of hurt enemies walking away from the camera, more than a side shows at once.
  constexpr int kMost = BarCrowd::kMostShown, kBehind = 5;
  std::vector<HealthControllerEnemy*> column;
  for (int i = 0; i < kMost + kBehind; ++i)
    column.push_back(&EnemyAt({i % 2 == 0 ? -0.6f : 0.6f, 1, 3 + 0.5f * static_cast<float>(i)}));
  for (HealthControllerEnemy* e : column) e->ReduceHealth(300, nullptr, false, false);
  Step();
  Step();
  for (int i = 0; i < kMost + kBehind; ++i)
    EXPECT_EQ(Shown(*column[i]), i < kMost) << "enemy " << i << " of the column";

  // The front falls: the bars behind show in its place.
  for (int i = 0; i < kBehind; ++i) column[i]->ReduceHealth(1000, nullptr, false, false);
  Step();
  Step();
  for (int i = kBehind; i < kMost + kBehind; ++i)
    EXPECT_TRUE(Shown(*column[i])) << "enemy " << i << " of the column";
}

}  // namespace
