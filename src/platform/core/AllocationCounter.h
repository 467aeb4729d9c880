#pragma once
#include <cstdint>

// Counts the heap allocations made by the calling thread: every C++ `new` (the global operator
// new is replaced by a counting one in AllocationCounter.cpp) plus whatever a library reports
// through Note() (the physics layer routes Bullet's allocator here). Per thread, so the audio
// thread and the GL driver's threads never disturb what the game loop measures, and a count over
// a run of frames is a pure function of the run.
class AllocationCounter {
 public:
  // Allocations made by this thread since it started.
  static uint64_t Count();
  // For an allocator that does not go through operator new.
  static void Note();
};
