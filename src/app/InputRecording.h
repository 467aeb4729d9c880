#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/StateHash.h"
#include "platform/input/Input.h"

// The input of a headless run, frame by frame, with what it takes to run it again the same way
// (the seed, the screen size and the real frame time), what the run started from (its data
// and the stored level) and, every kCheckEvery frames, the digest of the simulation's state,
// so a replay can tell where it stopped reproducing the run.
//
// The file is plain text, one item per line:
//
//   legion-input 2
//   seed 7
//   screen 720 1280
//   frame-time 0.016666668
//   levels 1 5            (the --levels of the recorded run; -1 -1 when none was given)
//   data 9f3c01d2a4b5e6f7 (HashDataFolder of the data the run loaded, in hex)
//   store-level 1         (the stored "currentLevel" the run began at; 0 on a fresh store)
//   frames 24012          (frames in the run)
//   3 360 220.5 1 0 0 0   (a run of equal frames: count, pointer x y in pixels, button held 0/1,
//   ...                    wheel x y, keys held as a bit mask in KeyCode order)
//   check 59 a1 b2 c3 d4  (the StateDigest after frame 59: poses, health, wallet and random
//   ...                    state in hex; frames in increasing order, after the input)
//   end
//
// Version 1 files have neither the data, store-level nor check lines; they still replay,
// unchecked.
//
// Floats are written in their shortest form that reads back as the same float, so a replay
// feeds the game bit for bit what the bot fed it. Press and release edges are not stored:
// the input derives them from the change of the held flag, as it does for a finger.
//
// In memory the record is kept as the file keeps it, one entry per run of equal frames, so
// its size follows the file's and not the frame count a file declares.
class InputRecording {
 public:
  static constexpr int kVersion = 2;
  // Frames between two state checks: a second of play at 60 frames a second.
  static constexpr int kCheckEvery = 60;
  // 46 hours at 60 frames a second: far more than any run, and a count the hosts' int holds.
  static constexpr int64_t kMaxFrames = 10'000'000;
  // No line of a valid record comes near this; a longer one is refused before it is stored.
  static constexpr size_t kMaxLineBytes = 256;

  struct Run {
    int64_t count = 0;
    Input::FrameRecord frame;
  };

  struct Check {
    int64_t frame = 0;
    StateDigest digest;
  };

  // The version the file was written in; a record made here is of kVersion.
  int version = kVersion;
  uint64_t seed = 1;
  int width = 720, height = 1280;
  float frameTime = 1.0f / 60.0f;
  int levelFrom = -1, levelTo = -1;
  uint64_t dataHash = 0;
  int storeLevel = 0;
  std::vector<Run> runs;
  std::vector<Check> checks;

  // Records of version 1 hold no data hash and no checks.
  bool Checked() const { return version >= 2; }
  // The state after frame `frame`, kept when the frame is one of every kCheckEvery.
  void AddCheck(int64_t frame, const StateDigest& digest);

  void Append(const Input::FrameRecord& frame);
  int64_t FrameCount() const { return frameCount; }
  // Frame `index` (0 to FrameCount() - 1); stepping through the frames in order costs O(1)
  // each.
  const Input::FrameRecord& FrameAt(int64_t index) const;

  // Checks before a run that its record can be written at the end: false with one line in
  // `error`. The file is created (empty) when missing.
  static bool CheckWritable(const std::string& path, std::string& error);
  // False with one line in `error` naming the file and the problem.
  bool Save(const std::string& path, std::string& error) const;
  static bool Load(const std::string& path, InputRecording& out, std::string& error);

  // The text of the file, and reading it back (`name` only names the source in errors).
  std::string ToText() const;
  static bool FromText(const std::string& text, const std::string& name, InputRecording& out,
                       std::string& error);

 private:
  static bool Read(std::istream& in, const std::string& name, InputRecording& out,
                   std::string& error);

  int64_t frameCount = 0;
  // Where FrameAt last looked: the run and the index of the run's first frame.
  mutable size_t cursorRun = 0;
  mutable int64_t cursorStart = 0;
};
