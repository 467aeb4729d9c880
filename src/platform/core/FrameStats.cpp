/*
 * Measures each outermost frame and keeps the results twice: in a ring of recent records and in
 * totals for the whole run. BeginFrame notes the clock and the allocation counters, the physics
 * and render times are added to current_ meanwhile, and EndFrame turns the differences into a
 * record. LastSecond reads the ring and Summary the totals. The state is static and has no lock.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/core/AllocationCounter.h"

FrameStats::Record FrameStats::records_[FrameStats::kRecords];
// next_ is the slot to write next; count_ is how many slots hold a frame, up to kRecords.
int FrameStats::next_ = 0, FrameStats::count_ = 0;
FrameStats::Phases FrameStats::current_;
double FrameStats::frameStart_ = 0;
uint64_t FrameStats::allocationsAtStart_ = 0, FrameStats::libraryAtStart_ = 0;
int FrameStats::drawCalls_ = 0, FrameStats::instances_ = 0;
long long FrameStats::triangles_ = 0;
int FrameStats::depth_ = 0;
FrameStats::Totals FrameStats::totals_;

double FrameStats::Now() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void FrameStats::BeginFrame() {
  // A frame inside a frame (a test stepping a scene from a callback) counts as the outer one.
  if (depth_++ > 0) return;
  current_ = {};
  drawCalls_ = instances_ = 0;
  triangles_ = 0;
  frameStart_ = Now();
  allocationsAtStart_ = AllocationCounter::Count();
  libraryAtStart_ = AllocationCounter::LibraryCount();
}

void FrameStats::SetDrawCounts(int drawCalls, long long triangles, int instances) {
  drawCalls_ = drawCalls;
  triangles_ = triangles;
  instances_ = instances;
}

void FrameStats::EndFrame() {
  // An end without a beginning is ignored, and an inner frame only lowers the depth: going from 2
  // to 1 returns here, going from 1 to 0 records the frame.
  if (depth_ == 0 || --depth_ > 0) return;
  Record& r = records_[next_];
  r.end = Now();
  // Logic is still 0 in this copy and is filled in next. A 16 ms frame with 3 ms of physics and 5
  // ms of render leaves 8 ms.
  r.phases = current_;
  // Logic is what the frame spent outside the physics steps and the drawing.
  r.phases.logic = std::max(0.0, (r.end - frameStart_) - current_.physics - current_.render);
  // The counters belong to the calling thread, so a frame must begin and end on the same one for
  // the difference to mean anything.
  r.allocations = static_cast<uint32_t>(AllocationCounter::Count() - allocationsAtStart_);
  r.libraryAllocations = static_cast<uint32_t>(AllocationCounter::LibraryCount() - libraryAtStart_);
  r.drawCalls = drawCalls_;
  r.triangles = triangles_;
  r.instances = instances_;
  // After slot 511 comes slot 0, which overwrites the oldest record; the totals below still keep
  // that frame's share.
  next_ = (next_ + 1) % kRecords;
  count_ = std::min(count_ + 1, kRecords);

  Totals& t = totals_;
  ++t.frames;
  t.sum.logic += r.phases.logic;
  t.sum.physics += r.phases.physics;
  t.sum.render += r.phases.render;
  t.worst.logic = std::max(t.worst.logic, r.phases.logic);
  t.worst.physics = std::max(t.worst.physics, r.phases.physics);
  t.worst.render = std::max(t.worst.render, r.phases.render);
  t.allocations += r.allocations;
  t.libraryAllocations += r.libraryAllocations;
}

FrameStats::Window FrameStats::LastSecond() {
  Window w;
  if (count_ == 0) return w;
  // Adding kRecords before the modulo keeps the index from going negative: with next_ at 0 the
  // newest record is in slot 511.
  const double newest = records_[(next_ + kRecords - 1) % kRecords].end;
  double allocations = 0, library = 0;
  for (int k = 1; k <= count_; ++k) {
    const Record& r = records_[(next_ + kRecords - k) % kRecords];
    // The walk goes from newest to oldest, so the first record that is too old ends it. The newest
    // one has an age of 0 and is taken, so the divisions below have at least one frame.
    if (newest - r.end > 1000.0) break;
    ++w.frames;
    w.mean.logic += r.phases.logic;
    w.mean.physics += r.phases.physics;
    w.mean.render += r.phases.render;
    w.worst.logic = std::max(w.worst.logic, r.phases.logic);
    w.worst.physics = std::max(w.worst.physics, r.phases.physics);
    w.worst.render = std::max(w.worst.render, r.phases.render);
    allocations += r.allocations;
    library += r.libraryAllocations;
    w.drawCalls += r.drawCalls;
    w.triangles += static_cast<double>(r.triangles);
    w.instances += r.instances;
  }
  const double n = w.frames;
  w.mean.logic /= n;
  w.mean.physics /= n;
  w.mean.render /= n;
  w.allocationsPerFrame = allocations / n;
  w.libraryAllocationsPerFrame = library / n;
  w.drawCalls /= n;
  w.triangles /= n;
  w.instances /= n;
  return w;
}

int FrameStats::Summary(char* out, int capacity) {
  const Totals& t = totals_;
  // With no frames yet, dividing by 1 prints zeros instead of NaN.
  const double n = t.frames > 0 ? static_cast<double>(t.frames) : 1.0;
  const int written = std::snprintf(
      out, static_cast<size_t>(capacity),
      "%lld frames; logic mean %.3f worst %.3f ms; physics mean %.3f worst %.3f ms; "
      "render mean %.3f worst %.3f ms; %llu allocations (%.2f a frame), %llu in Bullet",
      t.frames, t.sum.logic / n, t.worst.logic, t.sum.physics / n, t.worst.physics,
      t.sum.render / n, t.worst.render, static_cast<unsigned long long>(t.allocations),
      static_cast<double>(t.allocations) / n,
      static_cast<unsigned long long>(t.libraryAllocations));
  // snprintf returns the length the full text needs, or a negative value on error. Clamping gives
  // the characters really stored: 150 needed with a capacity of 100 gives 99. The capacity must be
  // at least 1.
  return std::clamp(written, 0, capacity - 1);
}

void FrameStats::Reset() {
  next_ = count_ = 0;
  // A frame still open at this point is dropped, because its EndFrame then finds depth 0.
  depth_ = 0;
  current_ = {};
  totals_ = {};
}
