#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/DrawingSize.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

class Engine;
struct SDL_Window;
union SDL_Event;

// The windowed host: an SDL window with a GL context (3.3 core, else ES 3.0),
// input from mouse, touch, wheel and keys, frames paced to the target frame
// rate, and the renderer drawing each frame. With a screenshot path it runs a
// fixed number of frames at a fixed frame time and saves the last one as PNG.
class SdlHost {
 public:
  struct Options {
    int width = 720, height = 1280;
    bool sizeGiven = false;  // else the window may shrink to fit the display
    int frames = -1;         // -1: until the window closes
    std::string screenshot;
    std::string title = "Legion Launch";
    bool vsync = true;
    bool gles = false;   // skip desktop GL and use OpenGL ES 3.0 (what phones run)
    bool stats = false;  // start with the stats overlay shown (F3 toggles it)
  };

  explicit SdlHost(Options options);
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Window, context and renderer; false with one line in `error`.
  bool Open(std::string& error);
  // Open's two halves: the window with its context, then the renderer.
  bool OpenWindow(std::string& error);
  bool OpenRenderer(std::string& error);
  // Runs frames until quit or the frame count; returns the exit status.
  int Run(Engine& engine);
  // The browser's start: the window, the renderer and then `ready` (which sets up the first
  // scene) each in a browser task of its own, so the page is never held for all of them at
  // once; then the frames, as Run. A step that fails prints its line, and the page shows it.
  void StartInSteps(Engine& engine, std::function<void()> ready);
  void Close();

  // Called after input is gathered, before each frame (the bot, replays).
  std::function<void(int frame)> beforeFrame;
  // Called once the frame is handed to the screen: work that waits for no frame (the sounds
  // made after the first one) takes a little of each frame's time here.
  std::function<void(int frame)> afterFrame;
  // The clock frame times are measured with. Tests replace it to step time themselves, so what
  // they check about pauses and frame times does not depend on how busy the machine is.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;

  // Sets Module[key] to the text on the page of the browser build, for its scripts and tests;
  // nothing on the desktop.
  static void TellPage(const char* key, const std::string& text);

  // The browser's frame and page-resize calls (the web build's frame loop).
  void BrowserFrame();
  void FitPage();

  Renderer& renderer() { return renderer_; }
  bool usingGles() const { return gles_; }
  const std::string& glDescription() const { return glDescription_; }

 private:
  bool CreateWindowAndContext(bool gles, std::string& error);
  void PumpEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(uint8_t event);
  // A finger's down, motion or up event (SDL's type), at its place in the window from 0 to 1.
  void HandleFinger(uint32_t type, float x, float y, long long id);
  void HandleKey(int32_t key, bool down, bool repeat);
  void UpdateScreenSize();
  Vector2 WindowToPixels(float x, float y) const;

  Options options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  bool gles_ = false;
  std::string glDescription_;
  Renderer renderer_;
  int drawableW_ = 0, drawableH_ = 0;
  // Touches as the game sees them, and the finger acting as the primary pointer.
  std::vector<Touch> touches_;
  std::vector<long long> touchSdlIds_;  // SDL's finger id of each touch
  long long primaryFinger_ = -1;
  bool mouseHeld_ = false;
  bool showStats_ = false;
  // The browser build's loop state.
  static void PageSize(int& w, int& h);
  Engine* engine_ = nullptr;  // set by Run for the browser's frame calls, which never end
  RenderScale renderScale_;
  double pageScale_ = 1;  // the device scale the drawing size was last set for
  double browserLast_ = 0;
  int browserFrames_ = 0;
  // StartInSteps' steps still to run, one a browser frame, before the first frame.
  std::vector<std::function<bool(std::string& error)>> startSteps_;
  size_t startStep_ = 0;
};
