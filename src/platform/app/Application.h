#pragma once
#include <csignal>
#include <string_view>

// What the game may ask about the program around it. Hosts keep it current.
class Application {
 public:
  // False while the window is in the background; the game keeps running.
  static bool isFocused() { return focused_; }
  // True while minimised: the host stops advancing frames until it comes back.
  static bool isPaused() { return paused_; }
  static bool quitRequested() { return quit_ || stopSignal_ != 0; }
  // Ends the program after the current frame.
  static void Quit() { quit_ = true; }
  // The signal that asked the program to close (StopSignals), 0 when none did. Like Quit it
  // ends the run after the current frame; Reset leaves it as it is.
  static int stopSignal() { return stopSignal_; }
  // From a signal handler: all it does is store the number.
  static void QuitOnSignal(int signal) { stopSignal_ = signal; }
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
  static inline volatile std::sig_atomic_t stopSignal_ = 0;
};
