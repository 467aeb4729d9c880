/*
 * Turns host calls into per-frame input state. BeginFrame clears the last frame's edges, then the
 * setters compare new button and key states with the held ones to derive the new edges, so
 * BeginFrame has to come first.
 */
#include "platform/input/Input.h"

void Input::BeginFrame() {
  state_.pressed = false;
  state_.released = false;
  state_.scroll = {};
  for (bool& k : state_.keysDown) k = false;
  std::erase_if(state_.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : state_.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void Input::SetPointerPosition(Vector2 position) {
  state_.pointer = position;
}

void Input::SetPointer(Vector2 position, bool down) {
  state_.pointer = position;
  // Edges accumulate within a frame: down then up before the next BeginFrame leaves both pressed
  // and released set.
  if (down && !state_.held) state_.pressed = true;
  if (!down && state_.held) state_.released = true;
  state_.held = down;
}

void Input::SetKey(KeyCode k, bool down) {
  const int i = static_cast<int>(k);
  if (down && !state_.keysHeld[i]) state_.keysDown[i] = true;
  state_.keysHeld[i] = down;
}

void Input::Reset() {
  state_ = InputState{};
}

Input::FrameRecord Input::Capture() {
  FrameRecord r;
  r.pointer = state_.pointer;
  r.held = state_.held;
  r.scroll = state_.scroll;
  for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) r.keys[i] = state_.keysHeld[i];
  return r;
}

// Edges are derived again from the held state the previous frame left, so records must be replayed
// in order.
void Input::Apply(const FrameRecord& r) {
  SetPointer(r.pointer, r.held);
  state_.scroll = r.scroll;
  for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i)
    SetKey(static_cast<KeyCode>(i), r.keys[i]);
}
