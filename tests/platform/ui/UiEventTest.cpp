/*
 * Checks how UiEvent runs its listeners: without allocating, in the order they were added, and
 * over the list as it stood when Invoke began.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/AllocationCounter.h"
#include "platform/ui/UiEvent.h"

namespace {

TEST(UiEvent, InvokingListenersWithLargeCapturesAllocatesNothing) {
  UiEvent<int> event;
  std::array<int, 16> big{};  // too large for std::function's own storage
  int sum = 0;
  for (int i = 0; i < 3; ++i) event.AddListener([big, &sum, i](int v) { sum += v + i + big[0]; });
  // Counted after the listeners are added, so only Invoke is measured. They add 10, 11 and 12,
  // which makes 33.
  const uint64_t before = AllocationCounter::Count();
  event.Invoke(10);
  EXPECT_EQ(AllocationCounter::Count() - before, 0u);
  EXPECT_EQ(sum, 33);
}

TEST(UiEvent, ARunRunsTheListenersItStartedWithEvenWhenTheyChangeTheList) {
  UiEvent<> event;
  std::vector<int> log;
  int selfId = 0;
  std::array<int, 16> state{};
  state[0] = 7;
  // Removes itself (and so its own callback) and adds another, then still reads its captures.
  selfId = event.AddListener([&, state] {
    event.RemoveListener(selfId);
    event.AddListener([&] { log.push_back(2); });
    log.push_back(state[0]);
  });
  event.AddListener([&] { log.push_back(1); });
  // The listener added during this run waits for the next one, so the log is 7, 1 now and 1, 2
  // afterwards, when the first listener is gone.
  event.Invoke();
  EXPECT_EQ(log, (std::vector<int>{7, 1}));
  log.clear();
  event.Invoke();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(UiEvent, MoreListenersThanTheStackHoldsAllRunInOrder) {
  UiEvent<> event;
  std::vector<int> log;
  for (int i = 0; i < 20; ++i) event.AddListener([&log, i] { log.push_back(i); });
  event.Invoke();
  ASSERT_EQ(log.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(log[i], i);
}

}  // namespace
