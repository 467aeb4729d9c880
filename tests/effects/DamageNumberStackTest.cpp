// Quick hits on one enemy, seen through the battle camera: the floating numbers, with their own
// rise and pop, must never cover each other on the screen however the camera looks at them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/DamageEnabler.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "scene/BattleEffects.h"
#include "scene/LayoutCheck.h"

namespace {

struct View {
  const char* name;
  Vector3 camera;  // the camera looks straight down the z axis, pitched down this much
  float pitch;
  Vector3 enemy;
  int framesBetweenHits;
};

class DamageNumberStack : public ::testing::TestWithParam<View> {
 protected:
  void SetUp() override {
    Time::Reset();
    Screen::SetSize(720, 1680);
    scene = std::make_unique<Scene>(7);
    GameObject& cam = scene->CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().fieldOfView = 70;
    cam.transform().SetPosition(GetParam().camera);
    cam.transform().SetEulerAngles({GetParam().pitch, 0, 0});
    pools = BattleEffects::Build(*scene);
  }
  void TearDown() override {
    scene.reset();
    Time::Reset();
  }
  void Frame() {
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame();
  }
  int Showing() const {
    int n = 0;
    for (const Ref<GameObject>& number : pools.damageNumbers->objects)
      n += number->activeInHierarchy() ? 1 : 0;
    return n;
  }
  std::unique_ptr<Scene> scene;
  BattleEffects::Pools pools;
};

TEST_P(DamageNumberStack, QuickHitsNeverCoverEachOther) {
  GameObject& enemy = scene->CreateObject("Enemy");
  enemy.transform().SetPosition(GetParam().enemy);
  int most = 0;
  for (int f = 0; f < 150; ++f) {
    if (f % GetParam().framesBetweenHits == 0 && f < 90)
      pools.damageNumbers->EnableObject(enemy.transform(), 10, {0, 2, 0});
    Frame();
    most = std::max(most, Showing());
    for (const std::string& fault : LayoutCheck::Faults(*scene))
      ADD_FAILURE() << GetParam().name << " frame " << f << ": " << fault;
  }
  // Several numbers floated at once: the check above had something to compare.
  EXPECT_GE(most, 3);
}

// Behind the soldiers, as the battle begins; hanging over them, the enemy ahead or well off to
// the side of the view (there a number's rise shows mostly sideways and foreshortened).
INSTANTIATE_TEST_SUITE_P(
    Views, DamageNumberStack,
    testing::Values(View{"behind", {0, 4, -12}, 15, {0, 0, 0}, 6},
                    View{"over", {0, 12, -6}, 60, {0, 0, 0}, 9},
                    View{"over-to-the-side", {-5, 12, 0}, 60, {0, 1, 0}, 9},
                    View{"over-to-the-side-slow-hits", {-5, 12, 0}, 60, {0, 1, 0}, 20}),
    [](const testing::TestParamInfo<View>& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

// Hits come many a frame; between two of them a number showing may have been moved, or the
// camera turned: the next place is found against where things are now, not where they were.
TEST_P(DamageNumberStack, AHitSeesTheMarksAndTheCameraAsTheyAreNow) {
  GameObject& enemy = scene->CreateObject("Enemy");
  enemy.transform().SetPosition(GetParam().enemy);
  DamageEnabler& numbers = *pools.damageNumbers;
  const Vector3 at = GetParam().enemy + Vector3{0, 2, 0};
  numbers.EnableObject(enemy.transform(), 10, {0, 2, 0});
  GameObject& shown = *numbers.objects[0];
  ASSERT_GT(numbers.ClearPlace(at, nullptr).y, at.y);  // the number showing there lifts it
  shown.transform().SetPosition(at + Vector3{40, 0, 0});
  EXPECT_EQ(numbers.ClearPlace(at, nullptr).y, at.y) << "the number was moved away";
  shown.transform().SetPosition(at);
  ASSERT_GT(numbers.ClearPlace(at, nullptr).y, at.y);
  // The camera steps aside: on the screen the two still meet, where both are now.
  Transform& eye = Camera::main()->transform();
  eye.SetPosition(eye.position() + Vector3{3, 0, 0});
  EXPECT_GT(numbers.ClearPlace(at, nullptr).y, at.y) << "the camera stepped aside";
  // Looking up at the sky the two are behind the camera, and no longer meet on the screen.
  eye.SetEulerAngles({-90, 0, 0});
  EXPECT_EQ(numbers.ClearPlace(at, nullptr).y, at.y) << "the camera turned away";
}

// A number rises fast and then slows: one shown clear below an older number, late in the older
// one's rise, would catch it up. Measured in the world, where the numbers are told apart when
// no camera looks.
TEST(DamageNumberRise, ANewNumberNeverCatchesUpAnOlderOne) {
  Time::Reset();
  auto scene = std::make_unique<Scene>(7);
  const BattleEffects::Pools pools = BattleEffects::Build(*scene);
  DamageEnabler& numbers = *pools.damageNumbers;
  GameObject& enemy = scene->CreateObject("Enemy");
  auto frame = [&] {
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame();
  };
  auto label = [&](int i) { return numbers.objects[i]->transform().GetChild(0)->position(); };
  // Over a range of gaps between the two hits, both before and after the first number has
  // risen a spacing.
  for (int gap = 6; gap <= 42; gap += 4) {
    SCOPED_TRACE(gap);
    const int older = numbers.index;
    numbers.EnableObject(enemy.transform(), 10, {0, 2, 0});
    for (int f = 0; f < gap; ++f) frame();
    const int newer = numbers.index;
    numbers.EnableObject(enemy.transform(), 20, {0, 2, 0});
    int together = 0;
    for (; together < 60 && numbers.objects[older]->activeSelf(); ++together) {
      ASSERT_TRUE(numbers.objects[newer]->activeSelf());
      EXPECT_GE(std::fabs(label(newer).y - label(older).y), numbers.spacing * 0.99f)
          << "frame " << together;
      frame();
    }
    EXPECT_GT(together, 0);
    // Both gone before the next pair.
    for (int f = 0; f < 60; ++f) frame();
  }
  scene.reset();
  Time::Reset();
}

}  // namespace
