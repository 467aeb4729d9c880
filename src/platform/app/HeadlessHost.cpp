/*
 * Resets focus and pause, then steps the engine with a constant frame time; quitting is checked
 * between frames, so a frame that asks to quit still finishes.
 */
#include "platform/app/HeadlessHost.h"

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"

int HeadlessHost::Run(Engine& engine) {
  Screen::SetSize(width, height);
  Application::SetFocused(true);
  Application::SetPaused(false);
  int done = 0;
  while (done < frames && !Application::quitRequested()) {
    Input::BeginFrame();
    if (beforeFrame) beforeFrame(done);
    engine.Frame(frameTime);
    if (afterFrame) afterFrame(done);
    ++done;
  }
  return done;
}
