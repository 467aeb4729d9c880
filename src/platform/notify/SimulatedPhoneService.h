#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/notify/NotificationService.h"

// A phone's notification centre kept in memory, with a clock the caller sets: for tests, and
// for trying the reminders on a desktop. It behaves as an Android 13 device does: the
// permission starts refused until granted (or answered yes), pending notifications become delivered
// (displayed) when the clock passes their time, and cancelling all pending ones cancels every one
// of them.
class SimulatedPhoneService : public NotificationService {
 public:
  struct Entry {
    int id = 0;
    Notification notification;
    std::string channelId;
    Status status = Status::Scheduled;
  };

  std::string_view platform() const override { return "android"; }
  Clock::time_point Now() const override { return now; }

  void CancelAllDisplayed() override;
  void RegisterChannel(const Channel& channel) override;
  bool PermissionGranted(std::string_view permission) const override;
  void RequestPermission(std::string_view permission) override;
  int Schedule(const Notification& notification, std::string_view channelId) override;
  Status StatusOf(int id) const override;
  void CancelAllPending() override;

  // Moves the clock; notifications now due are delivered.
  void AdvanceTo(Clock::time_point t);
  std::vector<Entry> Pending() const;
  std::vector<Entry> Displayed() const;

  Clock::time_point now = Clock::now();
  bool granted = false;
  bool grantOnRequest = false;  // the player answers yes
  std::vector<std::string> requests;
  std::map<std::string, Channel> channels;

 private:
  std::vector<Entry> entries_;
  int nextId_ = 1;
};
