#pragma once
#include <cstdint>

// Where the frames' time and memory go: per frame the milliseconds of game logic, of the physics
// steps and of drawing, the host's draw counts, and the heap allocations of the game thread.
// The engine times every frame (a few clock reads); the stats overlay shows the last second and
// `--stats` prints the whole run at exit. Everything here is fixed-size: reading the numbers
// allocates nothing either.
class FrameStats {
 public:
  struct Phases {
    double logic = 0, physics = 0, render = 0;  // milliseconds
  };
  struct Window {
    int frames = 0;
    Phases mean, worst;
    double allocationsPerFrame = 0;                      // C++ allocations
    double libraryAllocationsPerFrame = 0;               // inside Bullet
    double drawCalls = 0, triangles = 0, instances = 0;  // per frame
  };
  struct Totals {
    long long frames = 0;
    Phases sum, worst;
    uint64_t allocations = 0, libraryAllocations = 0;
  };

  // Called by the engine around each frame, and by the scene around its physics steps and
  // its drawing.
  static void BeginFrame();
  static void EndFrame();
  static void AddPhysics(double ms) { current_.physics += ms; }
  static void AddRender(double ms) { current_.render += ms; }
  // The host's renderer, after it drew the frame.
  static void SetDrawCounts(int drawCalls, long long triangles, int instances);

  // The frames that ended within the last second of real time.
  static Window LastSecond();
  static const Totals& totals() { return totals_; }
  // The whole run on one line: frames, mean and worst ms of each phase, then allocations.
  static int Summary(char* out, int capacity);
  static void Reset();

  static double Now();  // milliseconds on a steady clock

 private:
  struct Record {
    double end = 0;  // Now() at its end
    Phases phases;
    uint32_t allocations = 0, libraryAllocations = 0;
    int drawCalls = 0, instances = 0;
    long long triangles = 0;
  };
  static constexpr int kRecords = 512;  // more than a second of frames at any rate we run
  static Record records_[kRecords];
  static int next_, count_;
  static Phases current_;
  static double frameStart_;
  static uint64_t allocationsAtStart_, libraryAtStart_;
  static int drawCalls_, instances_;
  static long long triangles_;
  static int depth_;
  static Totals totals_;
};
