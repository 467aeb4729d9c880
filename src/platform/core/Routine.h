#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

class Component;
class Scene;

// What a routine can wait for. Seconds count scaled time; RealSeconds ignore
// the time scale (for interface motion while paused).
struct NextFrame {};
struct Seconds {
  float seconds = 0;
};
struct RealSeconds {
  float seconds = 0;
};
struct EndOfFrame {};
struct FixedStep {};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep };

struct RoutineTask;

// A timed routine: a C++20 coroutine started with Component::StartCoroutine. It
// runs synchronously up to its first wait. Write routines as member or free
// functions taking parameters by value (lambda captures die at the first wait).
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
    explicit ChildAwaiter(Handle h) : child(h) {}
    ChildAwaiter(ChildAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
    ChildAwaiter(const ChildAwaiter&) = delete;
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };

  // Coroutine frames come from a pool of reused blocks: routines start and end all through a
  // battle, and a started routine must not cost a heap allocation once the pool has grown to
  // the battle's needs.
  static void* AllocateFrame(std::size_t size);
  static void FreeFrame(void* frame, std::size_t size) noexcept;
  // Adds `count` blocks for frames of `size` bytes to the pool, or takes up to `count` spare
  // ones back out; and the size of the frame made last, for a caller that wants room for more.
  static void ReserveFrames(std::size_t size, int count);
  static void ReleaseFrames(std::size_t size, int count) noexcept;
  static std::size_t lastFrameSize();

  struct promise_type {
    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }
    RoutineTask* task = nullptr;
    Handle parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    WaitAwaiter await_transform(NextFrame) { return {WaitKind::NextFrame, 0}; }
    WaitAwaiter await_transform(Seconds s) { return {WaitKind::Seconds, s.seconds}; }
    WaitAwaiter await_transform(RealSeconds s) { return {WaitKind::RealSeconds, s.seconds}; }
    WaitAwaiter await_transform(EndOfFrame) { return {WaitKind::EndOfFrame, 0}; }
    WaitAwaiter await_transform(FixedStep) { return {WaitKind::FixedStep, 0}; }
    ChildAwaiter await_transform(Routine&& r) { return ChildAwaiter(r.Release()); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(h_, {}); }
  Handle handle() const { return h_; }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

 private:
  Handle h_;
};

// Room in the frame pool for one more routine like `sample`, held for as long as this lives.
// A component whose routine many objects may run at once (enemies all marching into a new
// formation) keeps one, so the pool grows when the object is built, not in the fight.
class RoutineReserve {
 public:
  explicit RoutineReserve(Routine&& sample) : size_(Routine::lastFrameSize()) {
    sample.Reset();
    Routine::ReserveFrames(size_, 1);
  }
  ~RoutineReserve() { Routine::ReleaseFrames(size_, 1); }
  RoutineReserve(const RoutineReserve&) = delete;
  RoutineReserve& operator=(const RoutineReserve&) = delete;

 private:
  std::size_t size_;
};

// Identifies a started routine for StopCoroutine; 0 means none.
using RoutineId = uint64_t;

// One started routine as the scheduler sees it.
struct RoutineTask {
  RoutineId id = 0;
  Scene* scene = nullptr;
  Component* owner = nullptr;
  Routine root;
  Routine::Handle leaf;
  WaitKind kind = WaitKind::None;
  double wakeTime = 0;
  uint64_t pass = 0;  // the scheduler pass in which it suspended
  bool running = false;
  bool done = false;
  bool stopped = false;
};
