/*
 * Queues pointer actions and plays them into Input, one frame per Step. The builder calls append
 * and return the object for chaining; Step keeps its own pointer and button state, so a release or
 * wait repeats the last position.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/input/Input.h"

ScriptedInput& ScriptedInput::Press(Vector2 point) {
  queue_.push_back({Kind::Press, point});
  return *this;
}

ScriptedInput& ScriptedInput::Release() {
  queue_.push_back({Kind::Release, {}});
  return *this;
}

ScriptedInput& ScriptedInput::MoveTo(Vector2 point) {
  queue_.push_back({Kind::Move, point});
  return *this;
}

// Takes frames + 2 steps: a drag from x 0 to 8 over 4 frames presses at 0, moves to 2, 4, 6, 8,
// then releases.
ScriptedInput& ScriptedInput::Drag(Vector2 from, Vector2 to, int frames) {
  Press(from);
  if (frames < 1) frames = 1;
  for (int i = 1; i <= frames; ++i)
    MoveTo(Vector2::LerpUnclamped(from, to, static_cast<float>(i) / frames));
  return Release();
}

ScriptedInput& ScriptedInput::Tap(Vector2 point) {
  Press(point);
  return Release();
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  if (frames > 0) queue_.push_back({Kind::Wait, {}, frames});
  return *this;
}

void ScriptedInput::Clear() {
  queue_.clear();
}

size_t ScriptedInput::pendingFrames() const {
  size_t n = 0;
  for (const Action& a : queue_) n += a.kind == Kind::Wait ? static_cast<size_t>(a.frames) : 1;
  return n;
}

bool ScriptedInput::Step() {
  Input::BeginFrame();
  if (queue_.empty()) return false;
  Action& a = queue_.front();
  switch (a.kind) {
    case Kind::Press:
      pointer_ = a.point;
      held_ = true;
      break;
    case Kind::Release:
      held_ = false;
      break;
    case Kind::Move:
      pointer_ = a.point;
      break;
    case Kind::Wait:
      break;
  }
  Input::SetPointer(pointer_, held_);
  // A wait counts down in place and leaves the queue on its last frame; the other kinds leave at
  // once.
  if (a.kind != Kind::Wait || --a.frames <= 0) queue_.pop_front();
  return true;
}
