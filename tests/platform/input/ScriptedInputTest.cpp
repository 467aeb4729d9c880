/*
 * Steps through queued pointer actions and checks what the Input class reports for the pointer and
 * mouse button 0 after each step. StepFrames turns every step into one Frame, so a run can be
 * compared with a table of expected frames. Input is static state shared by the tests, so each one
 * resets it before its first action and again at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace {

struct Frame {
  Vector2 pointer;
  bool down, held, up;
  bool operator==(const Frame&) const = default;
};

std::vector<Frame> StepFrames(ScriptedInput& script, int frames) {
  std::vector<Frame> out;
  for (int i = 0; i < frames; ++i) {
    script.Step();
    out.push_back({Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                   Input::GetMouseButtonUp(0)});
  }
  return out;
}

TEST(ScriptedInputTest, ActionsApplyOneFramePerStep) {
  Input::Reset();
  ScriptedInput script;
  // The tap takes two frames, the wait two, the drag five (press, three moves, release) and the
  // move one; the 12 steps below run two past the end.
  script.Tap({10, 20}).Wait(2).Drag({0, 0}, {30, 60}, 3).MoveTo({5, 5});
  EXPECT_EQ(script.pendingFrames(), 2u + 2u + 5u + 1u);
  const std::vector<Frame> frames = StepFrames(script, 12);
  const std::vector<Frame> expected = {
      {{10, 20}, true, true, false},    // tap: down
      {{10, 20}, false, false, true},   // tap: up
      {{10, 20}, false, false, false},  // wait
      {{10, 20}, false, false, false},
      {{0, 0}, true, true, false},  // drag: press at the start
      {{10, 20}, false, true, false},
      {{20, 40}, false, true, false},
      {{30, 60}, false, true, false},
      {{30, 60}, false, false, true},  // release at the end
      {{5, 5}, false, false, false},
      {{5, 5}, false, false, false},  // done: the pointer keeps its state
      {{5, 5}, false, false, false},
  };
  EXPECT_EQ(frames, expected);
  EXPECT_TRUE(script.Done());
  Input::Reset();
}

TEST(ScriptedInputTest, AHeldPressStaysHeldThroughWaitsAndAfterTheScript) {
  Input::Reset();
  ScriptedInput script;
  script.Press({100, 100}).Wait(3);
  const std::vector<Frame> frames = StepFrames(script, 6);
  EXPECT_TRUE(frames[0].down);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].held) << i;
    EXPECT_FALSE(frames[i].down) << i;
  }
  // Queued after the earlier actions ran out, and applied by the next step at the position Press
  // left.
  script.Release();
  EXPECT_EQ(StepFrames(script, 1)[0], (Frame{{100, 100}, false, false, true}));
  Input::Reset();
}

}  // namespace
