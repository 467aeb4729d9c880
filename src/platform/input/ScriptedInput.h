#pragma once
#include <cstddef>
#include <deque>

#include "platform/math/Vector2.h"

// A queue of timed pointer actions for tests and the autoplay bot. The host calls
// Step() once per frame, before the frame runs: it starts the input frame and
// applies the next action, so a script feeds the game through the same path as
// a finger. Points are screen pixels, origin bottom-left.
class ScriptedInput {
 public:
  // Finger down at a point (one frame).
  ScriptedInput& Press(Vector2 point);
  // Finger up where it is (one frame).
  ScriptedInput& Release();
  // Moves the pointer without changing the button (one frame).
  ScriptedInput& MoveTo(Vector2 point);
  // Press at `from`, `frames` frames of movement ending on `to`, then release there.
  ScriptedInput& Drag(Vector2 from, Vector2 to, int frames);
  // Press and release at the same point on consecutive frames.
  ScriptedInput& Tap(Vector2 point);
  // Frames in which nothing changes (a held finger stays held).
  ScriptedInput& Wait(int frames);
  void Clear();

  // Starts an input frame and applies the next action; with an empty queue the
  // pointer keeps its state (a held finger stays down). Returns false once
  // nothing was left to apply.
  bool Step();
  bool Done() const { return queue_.empty(); }
  // Frames still queued.
  size_t pendingFrames() const;

  Vector2 pointer() const { return pointer_; }
  bool held() const { return held_; }

 private:
  enum class Kind { Press, Release, Move, Wait };
  struct Action {
    Kind kind;
    Vector2 point;
    int frames = 1;  // Wait only
  };
  std::deque<Action> queue_;
  Vector2 pointer_;
  bool held_ = false;
};
