#include <gtest/gtest.h>

#include "platform/core/AllocationCounter.h"
#include "platform/core/Routine.h"

namespace {

// A frame of its own size class (a buffer kept across the wait), so that no other routine of
// this test program has left blocks of its size in the pool.
Routine Busy(int seed) {
  volatile char buffer[2400];
  buffer[0] = static_cast<char>(seed);
  co_await NextFrame{};
  buffer[1] = buffer[0];
}

TEST(RoutineReserve, HeldRoomLetsThatManyRoutinesStartWithoutAllocating) {
  RoutineReserve r1{Busy(0)}, r2{Busy(0)}, r3{Busy(0)};
  const uint64_t before = AllocationCounter::Count();
  Routine a = Busy(1), b = Busy(2), c = Busy(3);  // alive at once
  EXPECT_EQ(AllocationCounter::Count() - before, 0u);
}

}  // namespace
