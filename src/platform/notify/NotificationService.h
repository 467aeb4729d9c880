#pragma once
#include <chrono>
#include <string>
#include <string_view>

// The phone's local notifications as the game reaches them: channels, the runtime permission,
// scheduling at a time of day and asking whether a scheduled notification is still pending.
// The host sets the service of the platform it runs on; a desktop has none to offer, so its
// service says so through platform() and schedules nothing.
class NotificationService {
 public:
  using Clock = std::chrono::system_clock;

  struct Channel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // none 0, low 2, default 3, high 4
  };
  struct Notification {
    std::string title;
    std::string text;
    Clock::time_point fireTime;
  };
  enum class Status { Unknown, Scheduled, Delivered };

  virtual ~NotificationService() = default;

  // "android", "ios" or "desktop".
  virtual std::string_view platform() const = 0;
  virtual Clock::time_point Now() const { return Clock::now(); }

  virtual void CancelAllDisplayed() = 0;
  virtual void RegisterChannel(const Channel& channel) = 0;
  virtual bool PermissionGranted(std::string_view permission) const = 0;
  // Asks the player; the answer comes later, if at all.
  virtual void RequestPermission(std::string_view permission) = 0;
  // The id of the scheduled notification, or -1 when nothing was scheduled.
  virtual int Schedule(const Notification& notification, std::string_view channelId) = 0;
  virtual Status StatusOf(int id) const = 0;
  virtual void CancelAllPending() = 0;
};

// The desktop: no notification centre the game may use. Nothing is ever scheduled.
class DesktopNotificationService : public NotificationService {
 public:
  std::string_view platform() const override { return "desktop"; }
  void CancelAllDisplayed() override {}
  void RegisterChannel(const Channel&) override {}
  bool PermissionGranted(std::string_view) const override { return false; }
  void RequestPermission(std::string_view) override {}
  int Schedule(const Notification&, std::string_view) override { return -1; }
  Status StatusOf(int) const override { return Status::Unknown; }
  void CancelAllPending() override {}
};

// The service game code uses. Not owned: whoever sets one keeps it alive until it is replaced
// or cleared with SetService(nullptr), which brings back the desktop service.
class Notifications {
 public:
  static void SetService(NotificationService* service);
  static NotificationService& Service();
};
