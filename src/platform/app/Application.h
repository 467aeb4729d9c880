#pragma once
#include <string_view>

// What the game may ask about the program around it. Hosts keep it current.
class Application {
 public:
  // False while the window is in the background; the game keeps running.
  static bool isFocused() { return focused_; }
  // True while minimised: the host stops advancing frames until it comes back.
  static bool isPaused() { return paused_; }
  static bool quitRequested() { return quit_; }
  // Ends the program after the current frame.
  static void Quit() { quit_ = true; }
  // "desktop" here; phones would say "android" or "ios".
  static std::string_view platform() { return "desktop"; }
  static bool isMobilePlatform() { return false; }

  // ---- host side
  static void SetFocused(bool f) { focused_ = f; }
  static void SetPaused(bool p) { paused_ = p; }
  static void Reset() {
    focused_ = true;
    paused_ = false;
    quit_ = false;
  }

 private:
  static inline bool focused_ = true;
  static inline bool paused_ = false;
  static inline bool quit_ = false;
};
