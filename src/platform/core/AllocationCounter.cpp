/*
 * Replaces the global new and delete so that heap requests can be counted as they are served. The
 * forms of new end in Allocate or, when they carry an alignment, in AllocateAligned, and both bump
 * a thread-local counter before taking memory from the C heap. The two library counters move only
 * when the Note functions are called, so they stay apart from the count of new. Nothing lowers a
 * counter: readers take a value before and after and subtract.
 */
#include "platform/core/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so operator new may use it before any static constructor has run.
thread_local uint64_t allocations = 0;
thread_local uint64_t libraryAllocations = 0;
thread_local uint64_t libraryReuses = 0;

void* Allocate(std::size_t size) {
  // Counted once per request, ahead of the retry loop, so a request that fails in the end still
  // counts and a retried one counts once.
  ++allocations;
  // malloc(0) may return null, which the loop would take for failure, while new must return a
  // non-null pointer even for size 0.
  if (size == 0) size = 1;
  // The standard protocol for new: the handler may free memory, install another handler or throw,
  // and then malloc is tried again. The loop ends only with a block or an exception.
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  const std::size_t a = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment.
  std::size_t rounded = (size + a - 1) / a * a;
  // Size 0 rounds to 0, so it is raised to one full unit. With an alignment of 64, size 100
  // becomes 163 / 64 * 64 = 128 and size 0 becomes 64.
  if (rounded == 0) rounded = a;
  for (;;) {
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
}  // namespace

uint64_t AllocationCounter::Count() {
  return allocations;
}
uint64_t AllocationCounter::LibraryCount() {
  return libraryAllocations;
}
void AllocationCounter::NoteLibrary() {
  ++libraryAllocations;
}
uint64_t AllocationCounter::LibraryReuseCount() {
  return libraryReuses;
}
void AllocationCounter::NoteLibraryReuse() {
  ++libraryReuses;
}

// The replaceable global allocation functions, all of them, so that every form of new and
// delete meets its own partner.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // bad_alloc, or whatever a new handler throws, must become null here: an exception leaving a
  // noexcept function ends the program.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept {
  // Blocks from malloc and from aligned_alloc are both released by free, so the sized, aligned and
  // nothrow forms below can ignore their extra arguments.
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
