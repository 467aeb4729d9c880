#include "platform/core/Routine.h"

#include <new>

#include "platform/core/Scene.h"

namespace {

// Free blocks by size class (multiples of 64 bytes up to 4 KiB), each list threaded through
// the blocks themselves. Blocks are never given back: the pool stays as large as the most
// routines that were ever alive at once. Frames larger than the largest class go to the heap.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* freeLists[kClasses] = {};
std::size_t lastSize = 0;

std::size_t ClassOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* Routine::AllocateFrame(std::size_t size) {
  lastSize = size;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeBlock* b = freeLists[c]) {
    freeLists[c] = b->next;
    return b;
  }
  return ::operator new((c + 1) * kGranule);
}

void Routine::FreeFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  auto* b = static_cast<FreeBlock*>(frame);
  b->next = freeLists[c];
  freeLists[c] = b;
}

void Routine::ReserveFrames(std::size_t size, int count) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return;
  for (int i = 0; i < count; ++i) FreeFrame(::operator new((c + 1) * kGranule), size);
}

void Routine::ReleaseFrames(std::size_t size, int count) noexcept {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return;
  for (int i = 0; i < count && freeLists[c]; ++i) {
    FreeBlock* b = freeLists[c];
    freeLists[c] = b->next;
    ::operator delete(b);
  }
}

std::size_t Routine::lastFrameSize() {
  return lastSize;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

void Routine::WaitAwaiter::await_suspend(Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  if (!task) return;
  task->leaf = h;
  task->scene->OnWait(*task, kind, seconds);
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.parent = parent;
  c.task = parent.promise().task;
  if (c.task) c.task->leaf = child;
  return child;
}
