#pragma once
#include <utility>
#include <vector>

#include "platform/math/Vector2.h"

// F5: the designer's key that reads the data files again.
enum class KeyCode { Alpha1, Alpha2, Escape, Space, F5, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // since last frame
  TouchPhase phase = TouchPhase::Began;
};

// Everything a frame of input holds (kept outside Input so it can be default-initialised inline).
struct InputState {
  Vector2 pointer;
  bool held = false, pressed = false, released = false;
  Vector2 scroll;
  bool keysHeld[static_cast<int>(KeyCode::Count)] = {};
  bool keysDown[static_cast<int>(KeyCode::Count)] = {};
  std::vector<Touch> touches;
};

// Pointer, touches, wheel and the few keys the game reads. Hosts feed it once per
// frame (SDL events, a script or the bot); game code only reads. Button 0 is the
// primary pointer: the left mouse button or the first finger.
class Input {
 public:
  static Vector2 mousePosition() { return state_.pointer; }
  static bool GetMouseButtonDown(int button) { return button == 0 && state_.pressed; }
  static bool GetMouseButton(int button) { return button == 0 && state_.held; }
  static bool GetMouseButtonUp(int button) { return button == 0 && state_.released; }
  static int touchCount() { return static_cast<int>(state_.touches.size()); }
  static Touch GetTouch(int i) { return state_.touches.at(i); }
  static Vector2 mouseScrollDelta() { return state_.scroll; }
  static bool GetKeyDown(KeyCode k) { return state_.keysDown[static_cast<int>(k)]; }
  static bool GetKey(KeyCode k) { return state_.keysHeld[static_cast<int>(k)]; }

  // ---- host side
  // Clears the per-frame edges (pressed/released, wheel, key downs, ended touches).
  static void BeginFrame();
  // Moves the primary pointer and sets its button; edges are derived from the change.
  static void SetPointer(Vector2 position, bool down);
  static void SetPointerPosition(Vector2 position);
  static void AddScroll(Vector2 delta) { state_.scroll += delta; }
  static void SetKey(KeyCode k, bool down);
  static void SetTouches(std::vector<Touch> touches) { state_.touches = std::move(touches); }
  static void Reset();

  // A compact record of one frame's input, for replays.
  struct FrameRecord {
    Vector2 pointer;
    bool held = false;
    Vector2 scroll;
    bool keys[static_cast<int>(KeyCode::Count)] = {};
    bool operator==(const FrameRecord&) const = default;
  };
  static FrameRecord Capture();
  static void Apply(const FrameRecord& r);

 private:
  static inline InputState state_;
};
