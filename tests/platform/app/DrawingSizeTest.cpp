#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/app/DrawingSize.h"

namespace {

TEST(DrawingSize, DeviceScaleIsCappedThenThePixelBudget) {
  struct Case {
    int w, h;
    double deviceScale;
    float renderScale;
    DrawingSize::Pixels want;
  } cases[] = {
      {390, 844, 1.0, 1.0f, {390, 844}},      // a plain page: one pixel each
      {390, 844, 3.0, 1.0f, {780, 1688}},     // a phone at 3: drawn at 2
      {390, 844, 1.5, 1.0f, {585, 1266}},     // below the cap, as asked
      {390, 844, 3.0, 0.5f, {390, 844}},      // the render scale on top of the cap
      {1024, 1366, 2.0, 1.0f, {1662, 2218}},  // a tablet at 2: held to the budget
      {0, 0, 2.0, 1.0f, {2, 2}},              // a page with no size yet still has a pixel
  };
  for (const Case& c : cases) {
    const DrawingSize::Pixels got = DrawingSize::For(c.w, c.h, c.deviceScale, c.renderScale);
    EXPECT_EQ(got, c.want) << c.w << "x" << c.h << " at " << c.deviceScale << " -> " << got.w << "x"
                           << got.h;
    EXPECT_LE(static_cast<long>(got.w) * got.h, DrawingSize::kPixelBudget + got.w + got.h);
  }
}

// Feeds `seconds` of frames of dt each; returns how many times the scale changed.
int Feed(RenderScale& r, float dt, float seconds) {
  int changes = 0;
  for (float t = 0; t < seconds; t += dt) changes += r.Frame(dt) ? 1 : 0;
  return changes;
}

TEST(RenderScale, LongFramesLowerItStepByStepToTheFloor) {
  RenderScale r;
  Feed(r, 1.0f / 60, 5);
  EXPECT_EQ(r.scale(), 1.0f) << "frames on time keep the full scale";
  Feed(r, 1.0f / 30, 1.6f);
  EXPECT_EQ(r.scale(), 1.0f - RenderScale::kStep) << "a second of long frames is one step";
  Feed(r, 1.0f / 20, 30);
  EXPECT_EQ(r.scale(), RenderScale::kMin);
}

TEST(RenderScale, ShortFramesRaiseItBackButNotPastOne) {
  RenderScale r;
  Feed(r, 1.0f / 20, 10);
  ASSERT_EQ(r.scale(), RenderScale::kMin);
  Feed(r, 1.0f / 60, 2);
  EXPECT_EQ(r.scale(), RenderScale::kMin) << "raising waits longer than lowering";
  Feed(r, 1.0f / 60, 60);
  EXPECT_EQ(r.scale(), 1.0f);
}

TEST(RenderScale, AStallSaysNothing) {
  RenderScale r;
  for (int i = 0; i < 20; i++) EXPECT_FALSE(r.Frame(1.5f));  // a hidden tab shown again
  EXPECT_FALSE(r.Frame(0.0f));
  EXPECT_EQ(r.scale(), 1.0f);
}

// Frames far too long lower the scale within a second, in one change, as far as their length
// says the pixels must go (their share of the time taken for all of it), down to the floor.
struct VerySlow {
  float frame;
  float scale;
};
class RenderScaleVerySlow : public testing::TestWithParam<VerySlow> {};

TEST_P(RenderScaleVerySlow, OneChangeWithinASecondToTheScaleTheFramesAskFor) {
  RenderScale r;
  Feed(r, 1.0f / 60, 2);
  EXPECT_EQ(Feed(r, GetParam().frame, 0.8f), 1);
  EXPECT_EQ(r.scale(), GetParam().scale);
  // Judged again at the new scale: frames that now fit hold it.
  EXPECT_EQ(Feed(r, 1.0f / 50, 10), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderScaleVerySlow,
                         testing::Values(VerySlow{1.0f / 20, 0.625f},  // sqrt(20/45) = 0.67
                                         VerySlow{1.0f / 12, 0.5f},    // sqrt(12/45) = 0.52
                                         VerySlow{1.0f / 8, RenderScale::kMin},
                                         VerySlow{0.25f, RenderScale::kMin}),
                         [](const testing::TestParamInfo<VerySlow>& info) {
                           return "frames_of_" +
                                  std::to_string(std::lround(info.param.frame * 1000)) + "_ms";
                         });

TEST(RenderScale, OneHitchAmongFramesOnTimeLowersNothing) {
  RenderScale r;
  Feed(r, 1.0f / 60, 2);
  for (float hitch : {0.3f, 0.6f, 0.9f}) {
    EXPECT_FALSE(r.Frame(hitch)) << hitch;
    EXPECT_EQ(Feed(r, 1.0f / 60, 2), 0) << "after a hitch of " << hitch << " s";
  }
  EXPECT_EQ(r.scale(), 1.0f);
}

TEST(RenderScale, FramesBetweenTheMarksHoldIt) {
  RenderScale r;
  EXPECT_EQ(Feed(r, 1.0f / 50, 30), 0);  // slower than 56 a second, faster than 45
}

}  // namespace
