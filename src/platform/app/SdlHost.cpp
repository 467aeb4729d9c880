#include "platform/app/SdlHost.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Sanitizers.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/StartupSteps.h"
#include "platform/core/Time.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/StatsOverlay.h"
#include "platform/ui/UiRenderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/store/BrowserStorage.h"
#else
#include <stb/stb_image.h>
#endif

#if LEGION_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {
constexpr float kScreenshotFrameTime = 1.0f / 60.0f;

// Mesa and SDL keep a few small allocations of their own past shutdown. In
// sanitizer builds, what they allocate while the window and context come and
// go is left out of leak reports, so the reports show only our own leaks.
struct DriverAllocationsIgnored {
#if LEGION_ASAN
  DriverAllocationsIgnored() {
    __lsan_disable();
  }
  ~DriverAllocationsIgnored() {
    __lsan_enable();
  }
#endif
};

#ifndef __EMSCRIPTEN__
// The game's icon, 64 pixels square: the PNG the build renders from packaging/legion-launch.svg
// for the desktop's icon theme.
constexpr unsigned char kWindowIconPng[] = {
#include "WindowIcon.inc"
};

// The desktop matches a window to its menu entry (and so to its icon) by the window's class
// on X11 and its app id on Wayland; SDL reads both from the environment when it makes the
// video subsystem. What the user set stays.
void NameWindowClass() {
  setenv("SDL_VIDEO_X11_WMCLASS", LEGION_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", LEGION_APP_ID, 0);
}

void SetWindowIcon(SDL_Window* window) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(kWindowIconPng, sizeof kWindowIconPng, &w, &h, &channels, 4);
  if (!pixels) return;  // a window without an icon still plays
  if (SDL_Surface* icon =
          SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}
#endif

bool MapKey(SDL_Keycode k, KeyCode& out) {
  switch (k) {
    case SDLK_1:
    case SDLK_KP_1:
      out = KeyCode::Alpha1;
      return true;
    case SDLK_2:
    case SDLK_KP_2:
      out = KeyCode::Alpha2;
      return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = KeyCode::Escape;
      return true;  // a phone's back button
    case SDLK_SPACE:
      out = KeyCode::Space;
      return true;
    case SDLK_F5:
      out = KeyCode::F5;
      return true;
    default:
      return false;
  }
}
}  // namespace

SdlHost::SdlHost(Options options) : options_(std::move(options)), showStats_(options_.stats) {}

SdlHost::~SdlHost() {
  Close();
}

bool SdlHost::CreateWindowAndContext(bool gles, std::string& error) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  int w = options_.width, h = options_.height;
  if (!options_.sizeGiven && options_.screenshot.empty()) {
    // A portrait phone is taller than most desktop screens: shrink to fit, keeping the shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 0.92f) {
      const float k = usable.h * 0.92f / h;
      w = std::max(1, static_cast<int>(w * k));
      h = std::max(1, static_cast<int>(h * k));
    }
  }
#ifdef __EMSCRIPTEN__
  // The page decides the size: the canvas follows the browser window (PageSize) and its
  // drawing buffer is sized by DrawingSize, not by SDL's own device-scale rule.
  PageSize(w, h);
  const Uint32 sizing = 0;
#else
  const Uint32 sizing = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_OPENGL | sizing);
  if (!window_) {
    error = std::string("cannot open a GL window: ") + SDL_GetError();
    return false;
  }
#ifndef __EMSCRIPTEN__
  SetWindowIcon(window_);
#endif
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string(gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
            SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // A context of the wrong kind can still come back; check what we got.
  const int version = epoxy_gl_version();
  if (version < 30 || (!gles && epoxy_is_desktop_gl() && version < 33)) {
    error = "the GL context is version " + std::to_string(version / 10) + "." +
            std::to_string(version % 10) + ", too old";
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    return false;
  }
  gles_ = !epoxy_is_desktop_gl();
  const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  glDescription_ = std::string(ver ? ver : "?") + " on " + (ren ? ren : "?");
  return true;
}

bool SdlHost::Open(std::string& error) {
  return OpenWindow(error) && OpenRenderer(error);
}

bool SdlHost::OpenWindow(std::string& error) {
  [[maybe_unused]] DriverAllocationsIgnored ignored;
  const bool shooting = !options_.screenshot.empty();
#ifndef __EMSCRIPTEN__
  NameWindowClass();
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    // Pictures need no display: fall back to rendering offscreen through EGL.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (shooting && (!chosen || !*chosen)) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
      }
    } else {
      error = std::string("cannot start SDL video: ") + SDL_GetError() +
              " (no display? try xvfb-run -a, or SDL_VIDEODRIVER=offscreen)";
      return false;
    }
  }
  sdlStarted_ = true;
  StartupSteps::Mark("sdl");
  std::string coreError, esError;
  const bool core = !options_.gles && CreateWindowAndContext(false, coreError);
  if (!core && !CreateWindowAndContext(true, esError)) {
    error = options_.gles || coreError == esError ? esError : coreError + "; " + esError;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "dummy")
      error += " (the dummy video driver has no GL: use SDL_VIDEODRIVER=offscreen or xvfb-run -a)";
    return false;
  }
  // Pictures are taken as fast as possible; play is synchronised to the display.
  SDL_GL_SetSwapInterval(options_.vsync && !shooting ? 1 : 0);
  UpdateScreenSize();
  StartupSteps::Mark("window and context");
  return true;
}

bool SdlHost::OpenRenderer(std::string& error) {
  [[maybe_unused]] DriverAllocationsIgnored ignored;
  if (!renderer_.Init(error)) {
    error = "renderer: " + error;
    return false;
  }
  StartupSteps::Mark("renderer");
  Application::Reset();
  return true;
}

void SdlHost::Close() {
  [[maybe_unused]] DriverAllocationsIgnored ignored;
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    renderer_.Shutdown();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  sdlStarted_ = false;
}

void SdlHost::UpdateScreenSize() {
#ifdef __EMSCRIPTEN__
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  pageScale_ = emscripten_get_device_pixel_ratio();
  const DrawingSize::Pixels pixels = DrawingSize::For(w, h, pageScale_, renderScale_.scale());
  emscripten_set_canvas_element_size("#canvas", pixels.w, pixels.h);
  drawableW_ = pixels.w;
  drawableH_ = pixels.h;
  EM_ASM({ Module.legionRenderScale = $0; }, renderScale_.scale());
#else
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
#endif
  Screen::SetSize(drawableW_, drawableH_);
}

Vector2 SdlHost::WindowToPixels(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = static_cast<float>(drawableW_) / std::max(ww, 1);
  const float sy = static_cast<float>(drawableH_) / std::max(wh, 1);
  // SDL counts from the top; the game from the bottom.
  return {x * sx, drawableH_ - y * sy};
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Application::Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Application::SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Application::SetPaused(false);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window.event);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers are handled as touches
      Input::SetPointerPosition(
          WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
      Input::SetPointer(
          WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
          mouseHeld_);
      break;
    case SDL_MOUSEWHEEL: {
      float dx = static_cast<float>(e.wheel.x), dy = static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      Input::AddScroll({dx, dy});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(e.type, e.tfinger.x, e.tfinger.y, static_cast<long long>(e.tfinger.fingerId));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      break;
    default:
      break;
  }
}

void SdlHost::HandleWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Application::SetFocused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Application::SetFocused(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      Application::SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      Application::SetPaused(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateScreenSize();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Application::Quit();
      break;
    default:
      break;
  }
}

void SdlHost::HandleFinger(uint32_t type, float x, float y, long long id) {
  const Vector2 pos{x * drawableW_, (1.0f - y) * drawableH_};
  size_t slot = 0;
  while (slot < touchSdlIds_.size() &&
         (touchSdlIds_[slot] != id || touches_[slot].phase == TouchPhase::Ended))
    ++slot;
  if (type == SDL_FINGERDOWN) {
    if (slot == touchSdlIds_.size()) {
      // The game sees small ids: the lowest one no finger down now uses.
      int small = 0;
      while (std::any_of(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.fingerId == small; }))
        ++small;
      Touch t;
      t.fingerId = small;
      t.position = pos;
      t.phase = TouchPhase::Began;
      touches_.push_back(t);
      touchSdlIds_.push_back(id);
    }
    if (primaryFinger_ < 0) {
      primaryFinger_ = id;
      Input::SetPointer(pos, true);
    }
  } else if (slot < touches_.size()) {
    Touch& t = touches_[slot];
    t.deltaPosition += pos - t.position;
    t.position = pos;
    if (type == SDL_FINGERUP)
      t.phase = TouchPhase::Ended;
    else if (t.phase != TouchPhase::Began)
      t.phase = TouchPhase::Moved;
  }
  if (id == primaryFinger_ && type != SDL_FINGERDOWN) {
    Input::SetPointer(pos, type != SDL_FINGERUP);
    if (type == SDL_FINGERUP) primaryFinger_ = -1;
  }
}

void SdlHost::HandleKey(int32_t key, bool down, bool repeat) {
  // The window's own key: the stats overlay, never seen by the game.
  if (key == SDLK_F3) {
    if (down && !repeat) showStats_ = !showStats_;
    return;
  }
  KeyCode k;
  if (MapKey(key, k)) Input::SetKey(k, down);
}

void SdlHost::PumpEvents() {
  // Touches that ended last frame go; the rest stand still until an event moves them.
  for (size_t i = touches_.size(); i-- > 0;)
    if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
      touches_.erase(touches_.begin() + i);
      touchSdlIds_.erase(touchSdlIds_.begin() + i);
    }
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  Input::SetTouches(touches_);
}

#ifdef __EMSCRIPTEN__
void SdlHost::PageSize(int& w, int& h) {
  // Portrait: the whole screen of a phone, a 9:16 column in the middle of a wide screen.
  const int pageW = EM_ASM_INT({ return window.innerWidth; });
  const int pageH = EM_ASM_INT({ return window.innerHeight; });
  h = std::max(pageH, 1);
  w = std::max(1, std::min(pageW, h * 9 / 16));
}

namespace {
EM_BOOL OnPageResize(int, const EmscriptenUiEvent*, void* host) {
  static_cast<SdlHost*>(host)->FitPage();
  return EM_FALSE;
}
void BrowserFrameThunk(void* host) {
  static_cast<SdlHost*>(host)->BrowserFrame();
}
}  // namespace

void SdlHost::FitPage() {
  int w = 0, h = 0;
  PageSize(w, h);
  SDL_SetWindowSize(window_, w, h);
  UpdateScreenSize();
}

void SdlHost::BrowserFrame() {
  if (startStep_ < startSteps_.size()) {
    StartupSteps::Wait();
    std::string error;
    if (startSteps_[startStep_++](error)) return;
    std::fprintf(stderr, "legion: %s\n", error.c_str());
    emscripten_cancel_main_loop();
    EM_ASM({
      Module.legionRunning = false;
      if (Module.legionStopped) Module.legionStopped();
    });
    return;
  }
  // A Save is written back to IndexedDB before the game goes on: no input, no frame until then.
  if (BrowserStorage::Persisting()) return;
  if (Application::quitRequested()) {
    emscripten_cancel_main_loop();
    return;
  }
  Input::BeginFrame();
  PumpEvents();
  const double now = emscripten_get_now() / 1000.0;
  // A hidden tab gets no frames from the browser; SDL tells of it and the game holds still.
  if (Application::isPaused()) {
    browserLast_ = now;
    return;
  }
  // A screenshot is of a fixed frame, as on the desktop: fixed frame times, full render scale.
  const bool shooting = !options_.screenshot.empty();
  float dt = browserLast_ > 0 ? static_cast<float>(now - browserLast_) : 1.0f / 60.0f;
  if (shooting) dt = kScreenshotFrameTime;
  browserLast_ = now;
  // The drawing size follows the page, the device's scale (a zoom, a move to another screen:
  // no resize event tells of it) and the render scale the frame times ask for. The game counts
  // touches in drawn pixels, so the render scale changes only while no finger is down.
  int pageW = 0, pageH = 0, windowW = 0, windowH = 0;
  PageSize(pageW, pageH);
  SDL_GetWindowSize(window_, &windowW, &windowH);
  const bool held = !touches_.empty() || mouseHeld_;
  if ((!held && !shooting && renderScale_.Frame(dt)) || pageW != windowW || pageH != windowH ||
      emscripten_get_device_pixel_ratio() != pageScale_) {
    FitPage();
    renderer_.SetShadowMapSize(DrawingSize::ShadowMapSize(renderScale_.scale()));
  }
  if (browserFrames_ == 0) StartupSteps::Wait();
  if (beforeFrame) beforeFrame(browserFrames_);
  const int frames = shooting && options_.frames < 1 ? 60 : options_.frames;
  const bool capture = shooting && browserFrames_ + 1 == frames;
  bool captured = false;
  std::vector<uint8_t> picture;
  engine_->Frame(dt, [&] {
    Scene* scene = engine_->scene();
    if (scene) {
      renderer_.Render(*scene, drawableW_, drawableH_);
      UiRenderer::DrawAll(*scene);
    }
    if (showStats_) StatsOverlay::Draw(drawableW_, drawableH_);
    renderer_.RenderOverlay(drawableW_, drawableH_);
    const Renderer::Stats& drawn = renderer_.stats();
    FrameStats::SetDrawCounts(drawn.drawCalls, drawn.triangles, drawn.instances);
    if (capture) captured = renderer_.ReadPixels(drawableW_, drawableH_, picture);
  });
  SDL_GL_SwapWindow(window_);
  if (browserFrames_ == 0) {
    StartupSteps::Mark("first frame");
    if (options_.stats) std::printf("legion: start-up: %s\n", StartupSteps::Line().c_str());
    // The page keeps the steps for whoever looks (the browser test prints them).
    TellPage("legionStartup", StartupSteps::Line());
  }
  // With --stats the page can read the last second's figures too (web/test/run.mjs --sample).
  if (options_.stats) {
    const FrameStats::Window w = FrameStats::LastSecond();
    EM_ASM(Module.legionStats = ({frames : $0, logic : $1, physics : $2, render : $3}), w.frames,
           w.mean.logic, w.mean.physics, w.mean.render);
  }
  // The page learns of the first frame (to drop the loading bar) and counts them all.
  EM_ASM(
      {
        Module.legionFrames = $0;
        if ($0 == 1 && Module.onFirstFrame) Module.onFirstFrame();
      },
      browserFrames_ + 1);
  if (afterFrame) afterFrame(browserFrames_);
  ++browserFrames_;
  // --frames ends the run in the page too, --screenshot with its picture in the page's files
  // (web/test/run.mjs --keep fetches it); the status reaches the page's onExit.
  if (frames > 0 && browserFrames_ >= frames) {
    int status = 0;
    std::string error;
    if (capture && !captured) {
      std::fprintf(stderr, "legion: no frame was drawn for the screenshot\n");
      status = 1;
    } else if (capture &&
               !Screenshot::WritePng(options_.screenshot, drawableW_, drawableH_, picture, error)) {
      std::fprintf(stderr, "legion: %s\n", error.c_str());
      status = 1;
    }
    emscripten_cancel_main_loop();
    emscripten_force_exit(status);
  }
  // Once a second the page is told where the last second's frames went (the browser tests
  // print it): the game's own phases, against the task the browser timed.
  if (browserFrames_ % 60 == 0) {
    const FrameStats::Window w = FrameStats::LastSecond();
    char line[200];
    std::snprintf(line, sizeof line,
                  "%d frames, mean ms: logic %.1f, physics %.1f, render %.1f; %.0f draw calls, "
                  "drawing %dx%d",
                  w.frames, w.mean.logic, w.mean.physics, w.mean.render, w.drawCalls, drawableW_,
                  drawableH_);
    TellPage("legionLastSecond", line);
  }
}
#endif

void SdlHost::TellPage(const char* key, const std::string& text) {
#ifdef __EMSCRIPTEN__
  EM_ASM({ Module[UTF8ToString($0)] = UTF8ToString($1); }, key, text.c_str());
#else
  (void)key;
  (void)text;
#endif
}

#ifdef __EMSCRIPTEN__
void SdlHost::StartInSteps(Engine& engine, std::function<void()> ready) {
  engine_ = &engine;
  startSteps_ = {
      [this](std::string& error) { return OpenWindow(error); },
      [this](std::string& error) {
        if (!OpenRenderer(error)) return false;
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                       OnPageResize);
        return true;
      },
      [ready](std::string&) {
        ready();
        return true;
      },
  };
  startStep_ = 0;
  EM_ASM({ Module.legionRunning = true; });  // the page tells a running game from one that stopped
  emscripten_set_main_loop_arg(BrowserFrameThunk, this, 0, true);
}
#endif

int SdlHost::Run(Engine& engine) {
  if (!window_ || !renderer_.initialized()) return 1;
#ifdef __EMSCRIPTEN__
  // The browser calls each frame; this never returns, and main's objects stay as they are.
  engine_ = &engine;
  EM_ASM({ Module.legionRunning = true; });  // the page tells a running game from one that stopped
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnPageResize);
  emscripten_set_main_loop_arg(BrowserFrameThunk, this, 0, true);
  return 0;
#endif
  using Clock = std::chrono::steady_clock;
  const bool shooting = !options_.screenshot.empty();
  const int frames = shooting && options_.frames < 1 ? 60 : options_.frames;
  auto last = clock();
  int frame = 0;
  int status = 0;
  std::vector<uint8_t> picture;
  bool captured = false;
  while (!Application::quitRequested()) {
    const auto frameStart = Clock::now();  // pacing is about the real display, not clock
    Input::BeginFrame();
    PumpEvents();
    if (Application::quitRequested()) break;
    if (Application::isPaused() && !shooting) {
      // Minimised: no frames, no drawing, just wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = clock();
      continue;
    }
    const auto now = clock();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (shooting) dt = kScreenshotFrameTime;  // the same picture on every machine
    if (beforeFrame) beforeFrame(frame);
    const bool capture = shooting && frame + 1 == frames;
    engine.Frame(dt, [&] {
      Scene* scene = engine.scene();
      if (scene) {
        renderer_.Render(*scene, drawableW_, drawableH_);
        UiRenderer::DrawAll(*scene);  // world-space bars, then the screen interface
      }
      if (showStats_) StatsOverlay::Draw(drawableW_, drawableH_);
      renderer_.RenderOverlay(drawableW_, drawableH_);
      const Renderer::Stats& drawn = renderer_.stats();
      FrameStats::SetDrawCounts(drawn.drawCalls, drawn.triangles, drawn.instances);
      if (capture) {
        captured = renderer_.ReadPixels(drawableW_, drawableH_, picture);
        // LEGION_RENDER_STATS=1: what the captured frame cost the GPU, for checking budgets.
        if (std::getenv("LEGION_RENDER_STATS")) {
          const Renderer::Stats& s = renderer_.stats();
          std::printf("legion: frame %d: %d draw calls (%d shadow), %d instances, %d particles\n",
                      frame + 1, s.drawCalls, s.shadowDrawCalls, s.instances, s.particles);
        }
      }
    });
    SDL_GL_SwapWindow(window_);
    if (frame == 0) {
      StartupSteps::Mark("first frame");
      if (options_.stats) std::printf("legion: start-up: %s\n", StartupSteps::Line().c_str());
    }
    if (afterFrame) afterFrame(frame);
    ++frame;
    if (frames > 0 && frame >= frames) break;
    if (!shooting) {
      // Pace to the target rate when the swap did not wait for the display.
      const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
      const auto period = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - frameStart;
      if (spent < period) std::this_thread::sleep_for(period - spent);
    }
  }
  if (shooting) {
    std::string error;
    if (!captured) {
      std::fprintf(stderr, "legion: no frame was drawn for the screenshot\n");
      status = 1;
    } else if (!Screenshot::WritePng(options_.screenshot, drawableW_, drawableH_, picture, error)) {
      std::fprintf(stderr, "legion: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}
