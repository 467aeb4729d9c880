// Feeds synthetic SDL events to a real offscreen window and checks what the game sees.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/SdlHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "support/NeedsGl.h"

namespace {

// The sides differ so that swapped axes would show in the numbers. Every expected position below
// is worked out from this size.
constexpr int kW = 100, kH = 200;

void Push(SDL_Event e) {
  SDL_PushEvent(&e);
}

// SDL_Event is a union, so only the member that belongs to the type is filled: motion for a move,
// button for a press or release. Here y counts down from the top, as SDL gives it.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// Finger positions are fractions of the window, 0 to 1 from the top-left, not pixels as for the
// mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Open: SDL reads the variable when its video part starts. The last argument
    // replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Input::Reset();
    Time::Reset();
    SdlHost::Options o;
    o.width = kW;
    o.height = kH;
    o.sizeGiven = true;
    o.vsync = false;
    host = std::make_unique<SdlHost>(o);
    std::string error;
    if (!host->Open(error)) NO_GL_HERE("no GL window here: " << error);
  }
  // Input, Application and Screen are static and outlive the test. Run ends by asking the
  // application to quit, and without the reset that request would still stand for the next test.
  void TearDown() override {
    host.reset();
    Input::Reset();
    Application::Reset();
    Screen::SetSize(720, 1280);
  }
  // Runs frames; step(i) runs before frame i's game logic, after its events were read.
  void Run(int frames, std::function<void(int)> step) {
    // The hook holds step by reference, and step lives only until Run returns; a later host->Run
    // needs a hook of its own.
    host->beforeFrame = [&, frames](int i) {
      step(i);
      // Frames count from 0, so with 4 frames the quit is asked for in frame 3 and step has run
      // four times.
      if (i + 1 >= frames) Application::Quit();
    };
    host->Run(engine);
  }
  Engine engine;
  std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostTest, MouseAndWheelArriveInPixelsFromTheBottomLeft) {
  EXPECT_EQ(Screen::width(), kW);
  EXPECT_EQ(Screen::height(), kH);
  std::vector<Vector2> pos;
  std::vector<bool> down, held, up;
  Vector2 scroll;
  // What step pushes in frame i is read at the start of frame i + 1, so each answer appears one
  // index after its push: the press of frame 0 is down[1].
  Run(4, [&](int i) {
    pos.push_back(Input::mousePosition());
    down.push_back(Input::GetMouseButtonDown(0));
    held.push_back(Input::GetMouseButton(0));
    up.push_back(Input::GetMouseButtonUp(0));
    if (i == 0) Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    if (i == 1) {
      Push(Mouse(SDL_MOUSEMOTION, 30, 150));
      SDL_Event w{};
      w.type = SDL_MOUSEWHEEL;
      w.wheel.y = 2;
      Push(w);
    }
    if (i == 2) {
      scroll = Input::mouseScrollDelta();
      Push(Mouse(SDL_MOUSEBUTTONUP, 30, 150));
    }
  });
  ASSERT_EQ(pos.size(), 4u);
  // SDL's y of 20 from the top is 200 - 20 = 180 from the bottom.
  EXPECT_EQ(pos[1], (Vector2{10, kH - 20}));
  EXPECT_EQ(pos[2], (Vector2{30, kH - 150}));
  EXPECT_EQ(down, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(up, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(scroll, (Vector2{0, 2}));
}

TEST_F(SdlHostTest, TheFirstFingerDrivesThePointerAndEveryFingerIsATouch) {
  std::vector<int> counts;
  std::vector<Touch> seen;
  std::vector<bool> held;
  Run(5, [&](int i) {
    counts.push_back(Input::touchCount());
    held.push_back(Input::GetMouseButton(0));
    if (Input::touchCount() > 0) seen.push_back(Input::GetTouch(0));
    if (i == 0) {
      // The order of these two pushes makes 777 the first finger, the one that moves the pointer.
      Push(Finger(SDL_FINGERDOWN, 777, 0.5f, 0.25f));
      Push(Finger(SDL_FINGERDOWN, 901, 0.1f, 0.9f));
    }
    if (i == 1) Push(Finger(SDL_FINGERMOTION, 777, 0.6f, 0.25f));
    if (i == 2) Push(Finger(SDL_FINGERUP, 777, 0.6f, 0.25f));
    if (i == 3) Push(Finger(SDL_FINGERUP, 901, 0.1f, 0.9f));
  });
  // A lifted finger is still counted in the frame that reports it as Ended: 777 goes up in frame
  // 2, is seen in frame 3 and is gone in frame 4.
  EXPECT_EQ(counts, (std::vector<int>{0, 2, 2, 2, 1}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].fingerId, 0);  // small ids for the game, not SDL's
  EXPECT_EQ(seen[0].phase, TouchPhase::Began);
  EXPECT_NEAR(seen[0].position.x, 50, 1e-3f);
  EXPECT_NEAR(seen[0].position.y, 150, 1e-3f);  // a quarter down is three quarters up
  EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
  // From 0.5 to 0.6 of a width of 100 is 10 pixels.
  EXPECT_NEAR(seen[1].deltaPosition.x, 10, 1e-3f);
  EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
  EXPECT_EQ(seen[3].fingerId, 1);  // the second finger stays
  // The pointer is let go with the first finger and does not pass to the second, which is still
  // down in frame 4.
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(SdlHostTest, KeysOneTwoEscapeAndTheReloadKeyReachTheGame) {
  std::vector<bool> one, two, escape, reload;
  Run(3, [&](int i) {
    one.push_back(Input::GetKeyDown(KeyCode::Alpha1));
    two.push_back(Input::GetKey(KeyCode::Alpha2));
    escape.push_back(Input::GetKeyDown(KeyCode::Escape));
    reload.push_back(Input::GetKeyDown(KeyCode::F5));
    if (i == 0) {
      for (SDL_Keycode k : {SDLK_1, SDLK_2, SDLK_ESCAPE, SDLK_F5}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        Push(e);
      }
    }
  });
  EXPECT_EQ(one, (std::vector<bool>{false, true, false}));
  // No key-up is pushed, so GetKey stays true while GetKeyDown holds for one frame.
  EXPECT_EQ(two, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(escape, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(reload, (std::vector<bool>{false, true, false}));
}

// SDL calls this from its timer thread, and SDL_PushEvent may be called from there. Returning 0
// ends the timer after one call.
Uint32 Restore(Uint32, void*) {
  Push(Window(SDL_WINDOWEVENT_RESTORED));
  return 0;
}

TEST_F(SdlHostTest, MinimisedTheGameStopsAndTheGapIsNotCountedAsGameTime) {
  // The host's clock is stepped here: a frame takes 1/60 s, and every look at the clock while
  // the window is minimised takes 10 s, so the pause is long whatever the machine's speed.
  using Clock = std::chrono::steady_clock;
  Clock::time_point fake{};
  int pausedLooks = 0;
  host->clock = [&] {
    if (Application::isPaused()) {
      ++pausedLooks;
      fake += std::chrono::seconds(10);
    } else {
      fake += std::chrono::microseconds(16667);
    }
    return fake;
  };
  std::vector<Clock::time_point> at;
  std::vector<float> dt;
  std::vector<bool> focused;
  Run(3, [&](int i) {
    at.push_back(fake);
    dt.push_back(Time::unscaledDeltaTime());
    focused.push_back(Application::isFocused());
    if (i == 0) {
      Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
      Push(Window(SDL_WINDOWEVENT_MINIMIZED));
      // No step runs while the window is minimised, so the event that ends the wait has to come
      // from outside the loop. The 50 ms are real time, not the stepped clock.
      SDL_AddTimer(50, Restore, nullptr);
    }
  });
  ASSERT_EQ(at.size(), 3u);
  ASSERT_GT(pausedLooks, 0) << "the host never waited while minimised";
  // One look at the clock while paused is enough to put 10 s between the two frames.
  EXPECT_GE(at[1] - at[0], std::chrono::seconds(10));
  // The frame after coming back is an ordinary one, not the whole pause.
  EXPECT_NEAR(dt[1], 1.0f / 60, 1e-3f);
  EXPECT_NEAR(dt[2], 1.0f / 60, 1e-3f);
  // Only the restore is pushed, no focus gain, so the game runs again without focus.
  EXPECT_FALSE(focused[1]);
  EXPECT_FALSE(Application::isPaused());
}

TEST_F(SdlHostTest, ClosingTheWindowQuits) {
  int frames = 0;
  // The hook is set directly because Run above would call Application::Quit itself and hide
  // whether SDL_QUIT did the work.
  host->beforeFrame = [&](int) {
    ++frames;
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
  };
  EXPECT_EQ(host->Run(engine), 0);
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
