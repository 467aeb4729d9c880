/*
 * Checks the allocation counts and phase times gathered for engine frames. A component that
 * allocates a set number of blocks per Update runs in a one-scene engine, and the tests compare
 * the last-second window, the running totals and the summary line with that known cost. Statistics
 * and clock are global, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace {

// Makes exactly `perFrame` heap allocations in every Update, and keeps them.
class Allocator : public Component {
 public:
  // Static because the component is made inside the scene's build function; the value carries over
  // between tests, so set it before the first frame.
  static inline int perFrame = 0;
  std::vector<std::unique_ptr<int>> kept;
  // Room taken up front keeps the vector from growing mid-frame, which would add to the count.
  void Awake() override { kept.reserve(1000); }
  void Update() override {
    for (int i = 0; i < perFrame; ++i) kept.push_back(std::make_unique<int>(i));
  }
};

class FrameStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    FrameStats::Reset();
    engine.RegisterScene(0, [](Scene& s) { s.CreateObject("a").AddComponent<Allocator>(); });
    engine.LoadScene(0);
  }
  void TearDown() override {
    FrameStats::Reset();
    Time::Reset();
  }
  Engine engine;
};

TEST_F(FrameStatsTest, CountsEachFramesAllocationsAndTimesTheDrawingApart) {
  Allocator::perFrame = 3;
  const auto draw = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f, draw);
  const FrameStats::Window w = FrameStats::LastSecond();
  EXPECT_EQ(w.frames, 10);
  EXPECT_DOUBLE_EQ(w.allocationsPerFrame, 3.0);
  EXPECT_EQ(FrameStats::totals().frames, 10);
  EXPECT_EQ(FrameStats::totals().allocations, 30u);
  // The drawing is the render phase, not logic.
  EXPECT_GE(w.mean.render, 20.0);
  EXPECT_GE(w.worst.render, w.mean.render);
  EXPECT_LT(w.mean.logic, 20.0);
  EXPECT_EQ(w.mean.physics, 0.0);  // no physics step ran

  Allocator::perFrame = 0;
  for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(FrameStats::totals().allocations, 30u);  // quiet frames add none
  char line[512];
  FrameStats::Summary(line, sizeof line);
  const std::string s = line;
  EXPECT_EQ(s.rfind("15 frames; logic mean ", 0), 0u) << s;
  EXPECT_NE(s.find("; physics mean "), std::string::npos) << s;
  EXPECT_NE(s.find("; render mean "), std::string::npos) << s;
  // Totals span both runs: 10 + 5 = 15 frames, and 30 / 15 = 2.00.
  EXPECT_NE(s.find("ms; 30 allocations (2.00 a frame), 0 in Bullet"), std::string::npos) << s;
}

TEST_F(FrameStatsTest, TheLastSecondLeavesOlderFramesOut) {
  Allocator::perFrame = 1;
  engine.Frame(1.0f / 60.0f);
  // The window goes by real time: the frames pass just 1/30 s of game time, but the sleep puts the
  // first over a second back.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Allocator::perFrame = 0;
  engine.Frame(1.0f / 60.0f);
  const FrameStats::Window w = FrameStats::LastSecond();
  EXPECT_EQ(w.frames, 1);
  EXPECT_EQ(w.allocationsPerFrame, 0.0);
  EXPECT_EQ(FrameStats::totals().allocations, 1u);
}

}  // namespace
