#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/Input.h"

// The input of a headless run, frame by frame, with what it takes to run it again the same way:
// the seed, the screen size and the real frame time. A replay fed from it reproduces the run
// exactly when it starts from the same progress store.
//
// The file is plain text, one item per line:
//
//   legion-input 1
//   seed 7
//   screen 720 1280
//   frame-time 0.016666668
//   levels 1 5            (the --levels of the recorded run; -1 -1 when none was given)
//   frames 24012          (frames in the run)
//   3 360 220.5 1 0 0 0   (a run of equal frames: count, pointer x y in pixels, button held 0/1,
//   ...                    wheel x y, keys held as a bit mask in KeyCode order)
//   end
//
// Floats are written in their shortest form that reads back as the same float, so a replay
// feeds the game bit for bit what the bot fed it. Press and release edges are not stored:
// the input derives them from the change of the held flag, as it does for a finger.
class InputRecording {
 public:
  static constexpr int kVersion = 1;

  uint64_t seed = 1;
  int width = 720, height = 1280;
  float frameTime = 1.0f / 60.0f;
  int levelFrom = -1, levelTo = -1;
  std::vector<Input::FrameRecord> frames;

  void Append(const Input::FrameRecord& frame) { frames.push_back(frame); }

  // False with one line in `error` naming the file and the problem.
  bool Save(const std::string& path, std::string& error) const;
  static bool Load(const std::string& path, InputRecording& out, std::string& error);

  // The text of the file, and reading it back (`name` only names the source in errors).
  std::string ToText() const;
  static bool FromText(const std::string& text, const std::string& name, InputRecording& out,
                       std::string& error);
};
