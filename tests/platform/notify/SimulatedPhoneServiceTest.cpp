#include <gtest/gtest.h>

#include "platform/notify/NotificationService.h"
#include "platform/notify/SimulatedPhoneService.h"

namespace {

using namespace std::chrono_literals;

// The simulated phone must behave as the phone the reminders are written for, or their tests
// prove nothing: cancelling all pending notifications takes every one of them.
TEST(SimulatedPhoneService, CancellingAllPendingTakesEveryOne) {
  SimulatedPhoneService phone;
  phone.RegisterChannel({"c", "name", "text", 3});
  const int a = phone.Schedule({"A", "a", phone.now + 6h}, "c");
  const int b = phone.Schedule({"B", "b", phone.now + 24h}, "c");
  EXPECT_EQ(phone.StatusOf(a), NotificationService::Status::Scheduled);
  EXPECT_EQ(phone.StatusOf(b), NotificationService::Status::Scheduled);
  phone.CancelAllPending();
  EXPECT_EQ(phone.StatusOf(a), NotificationService::Status::Unknown);
  EXPECT_EQ(phone.StatusOf(b), NotificationService::Status::Unknown);
  EXPECT_TRUE(phone.Pending().empty());
}

TEST(SimulatedPhoneService, NotificationsShowWhenDueAndNeedTheirChannel) {
  SimulatedPhoneService phone;
  EXPECT_EQ(phone.Schedule({"A", "a", phone.now + 1h}, "c"), -1);
  phone.RegisterChannel({"c", "name", "text", 3});
  const auto start = phone.now;
  const int a = phone.Schedule({"A", "a", start + 1h}, "c");
  phone.AdvanceTo(start + 59min);
  EXPECT_EQ(phone.StatusOf(a), NotificationService::Status::Scheduled);
  phone.AdvanceTo(start + 1h);
  EXPECT_EQ(phone.StatusOf(a), NotificationService::Status::Delivered);
  // Shown ones are not pending: cancelling the pending ones leaves them, clearing removes them.
  phone.CancelAllPending();
  EXPECT_EQ(phone.Displayed().size(), 1u);
  phone.CancelAllDisplayed();
  EXPECT_TRUE(phone.Displayed().empty());
}

TEST(Notifications, WithoutAPhoneTheDesktopServiceSchedulesNothing) {
  Notifications::SetService(nullptr);
  NotificationService& s = Notifications::Service();
  EXPECT_EQ(s.platform(), "desktop");
  s.RegisterChannel({"c", "name", "text", 3});
  EXPECT_EQ(s.Schedule({"A", "a", s.Now() + 1h}, "c"), -1);
  SimulatedPhoneService phone;
  Notifications::SetService(&phone);
  EXPECT_EQ(&Notifications::Service(), &phone);
  Notifications::SetService(nullptr);
}

}  // namespace
