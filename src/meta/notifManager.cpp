#include "meta/notifManager.h"

#include "platform/notify/NotificationService.h"

void notifManager::Start() {
  NotificationService& service = Notifications::Service();
  if (service.platform() != "android") return;
  service.CancelAllDisplayed();
  service.RegisterChannel({kChannelId, kChannelName, kChannelDescription, kChannelImportance});
  if (!service.PermissionGranted(kPermission)) service.RequestPermission(kPermission);

  // The reminders of an earlier start are dropped first, so both are re-armed from now. (Doing
  // it after scheduling, as a cancel-all, would take the fresh 24-hour reminder with it.)
  service.CancelAllPending();
  const auto now = service.Now();
  const NotificationService::Notification a{kTitle, kTextA, now + kDelayA};
  const NotificationService::Notification b{kTitle, kTextB, now + kDelayB};
  reminderA = service.Schedule(a, kChannelId);
  reminderB = service.Schedule(b, kChannelId);
  // A reminder the service did not take is tried once more; the other stays as it is.
  if (service.StatusOf(reminderA) != NotificationService::Status::Scheduled)
    reminderA = service.Schedule(a, kChannelId);
  if (service.StatusOf(reminderB) != NotificationService::Status::Scheduled)
    reminderB = service.Schedule(b, kChannelId);
}
