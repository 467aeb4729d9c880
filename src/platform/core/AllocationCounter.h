#pragma once
#include <cstdint>

// Counts the heap allocations made by the calling thread. Count() is every C++ `new` (the
// global operator new is replaced by a counting one in AllocationCounter.cpp); LibraryCount()
// is what a C library reports through NoteLibrary() (the physics layer routes Bullet's
// allocator here: the blocks it takes from the heap), LibraryReuseCount() the blocks such a
// library got again from its own free lists without going to the heap. Per thread, so the audio
// thread and the GL driver's threads never disturb what the game loop measures, and a count over a
// run of frames is a pure function of the run.
class AllocationCounter {
 public:
  // C++ allocations made by this thread since it started.
  static uint64_t Count();
  // Allocations a library reported for this thread.
  static uint64_t LibraryCount();
  static void NoteLibrary();
  // Blocks a library handed out again from memory it already held.
  static uint64_t LibraryReuseCount();
  static void NoteLibraryReuse();
};
