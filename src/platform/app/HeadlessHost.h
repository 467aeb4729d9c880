#pragma once
#include <functional>

class Engine;

// Runs the engine without a window, sound or GL: a fixed real frame time per
// frame, as fast as the machine goes, so a run depends only on seed and input.
class HeadlessHost {
 public:
  float frameTime = 1.0f / 60.0f;
  int frames = 600;
  int width = 720, height = 1280;  // what Screen reports to layout and cameras
  // Called after Input::BeginFrame, before the frame: scripted input, the bot, replays.
  std::function<void(int frame)> beforeFrame;
  std::function<void(int frame)> afterFrame;

  // Returns the number of frames run (fewer when the game asks to quit).
  int Run(Engine& engine);
};
