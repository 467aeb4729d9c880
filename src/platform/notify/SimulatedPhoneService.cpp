/*
 * Keeps accepted notifications in one list, where status alone tells pending from displayed.
 * Schedule adds entries, AdvanceTo turns due ones from Scheduled to Delivered, and each cancel
 * method erases the entries of one status. An erased id then reads as Unknown.
 */
#include "platform/notify/SimulatedPhoneService.h"

#include <algorithm>

void SimulatedPhoneService::CancelAllDisplayed() {
  std::erase_if(entries_, [](const Entry& e) { return e.status == Status::Delivered; });
}

void SimulatedPhoneService::RegisterChannel(const Channel& channel) {
  // Registering an id again replaces its channel.
  channels[channel.id] = channel;
}

bool SimulatedPhoneService::PermissionGranted(std::string_view) const {
  return granted;
}

void SimulatedPhoneService::RequestPermission(std::string_view permission) {
  requests.emplace_back(permission);
  // Without grantOnRequest the request is only recorded and the permission stays as it was.
  if (grantOnRequest) granted = true;
}

int SimulatedPhoneService::Schedule(const Notification& notification, std::string_view channelId) {
  // A notification needs a registered channel. The permission only decides whether it is
  // shown when due, as on the phone.
  if (!channels.contains(std::string(channelId))) return -1;
  Entry e;
  // Ids count up from 1, and a refused call uses none.
  e.id = nextId_++;
  e.notification = notification;
  e.channelId = channelId;
  // A time equal to now is already due, by the same test as in AdvanceTo.
  e.status = notification.fireTime <= now ? Status::Delivered : Status::Scheduled;
  entries_.push_back(e);
  return e.id;
}

NotificationService::Status SimulatedPhoneService::StatusOf(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return e.status;
  return Status::Unknown;
}

void SimulatedPhoneService::CancelAllPending() {
  std::erase_if(entries_, [](const Entry& e) { return e.status == Status::Scheduled; });
}

void SimulatedPhoneService::AdvanceTo(Clock::time_point t) {
  // Setting the clock back does not make delivered entries pending again.
  now = t;
  for (Entry& e : entries_)
    if (e.status == Status::Scheduled && e.notification.fireTime <= now)
      e.status = Status::Delivered;
}

std::vector<SimulatedPhoneService::Entry> SimulatedPhoneService::Pending() const {
  std::vector<Entry> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [](const Entry& e) { return e.status == Status::Scheduled; });
  return out;
}

std::vector<SimulatedPhoneService::Entry> SimulatedPhoneService::Displayed() const {
  std::vector<Entry> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [](const Entry& e) { return e.status == Status::Delivered; });
  return out;
}
