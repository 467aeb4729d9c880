/*
 * Runs an Engine under HeadlessHost with no window and checks frame count, frame time, input
 * timing and quitting. The fixture loads a scene holding one Watcher, whose Update records the
 * frame time and button state that the tests read after Run returns. Time, Input, Application and
 * Screen are shared by the whole process, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/Application.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {

// Notes what the frame saw and quits after a set number of frames.
class Watcher : public Component {
 public:
  // Static because the scene creates the component and the tests hold no pointer to it; SetUp must
  // therefore clear what an earlier test left.
  static inline std::vector<float> deltas;
  static inline std::vector<bool> presses;
  static inline int quitAfter = -1;
  void Update() override {
    deltas.push_back(Time::unscaledDeltaTime());
    presses.push_back(Input::GetMouseButtonDown(0));
    // The count includes the current frame, since its delta was pushed just above; -1 never quits.
    if (quitAfter > 0 && static_cast<int>(deltas.size()) == quitAfter) Application::Quit();
  }
};

class HeadlessHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Application::Reset();
    Watcher::deltas.clear();
    Watcher::presses.clear();
    Watcher::quitAfter = -1;
    engine.RegisterScene(0, [](Scene& s) { s.CreateObject("w").AddComponent<Watcher>(); });
    engine.LoadScene(0);
  }
  void TearDown() override {
    Application::Reset();
    Input::Reset();
    Time::Reset();
    Screen::SetSize(720, 1280);
  }
  Engine engine;
};

TEST_F(HeadlessHostTest, RunsTheAskedFramesAtAFixedFrameTime) {
  HeadlessHost host;
  host.frames = 25;
  host.frameTime = 0.05f;
  host.width = 400;
  host.height = 300;
  EXPECT_EQ(host.Run(engine), 25);
  EXPECT_EQ(Screen::width(), 400);
  EXPECT_EQ(Screen::height(), 300);
  ASSERT_EQ(Watcher::deltas.size(), 25u);
  for (float d : Watcher::deltas) EXPECT_FLOAT_EQ(d, 0.05f);
  // 25 frames of 0.05 s make 1.25 s, with room for rounding in the sum.
  EXPECT_NEAR(Time::time(), 1.25, 1e-4);
}

TEST_F(HeadlessHostTest, ScriptedInputReachesTheFrameItWasGivenFor) {
  HeadlessHost host;
  host.frames = 6;
  std::vector<int> hooked;
  host.beforeFrame = [&](int frame) {
    hooked.push_back(frame);
    Input::SetPointer({10, 10}, frame == 2 || frame == 3);
  };
  host.Run(engine);
  EXPECT_EQ(hooked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Pressed exactly on the frame the button went down, not while it stayed down.
  EXPECT_EQ(Watcher::presses, (std::vector<bool>{false, false, true, false, false, false}));
}

TEST_F(HeadlessHostTest, StopsWhenTheGameAsksToQuit) {
  Watcher::quitAfter = 4;
  HeadlessHost host;
  host.frames = 100;
  // The frame that asks to quit is finished and counted, so the result is 4, not 3.
  EXPECT_EQ(host.Run(engine), 4);
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
