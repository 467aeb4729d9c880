/*
 * Keeps one service pointer for the whole program and falls back to a desktop service while it is
 * null.
 */
#include "platform/notify/NotificationService.h"

namespace {
NotificationService*& Current() {
  static NotificationService* service = nullptr;
  return service;
}
}  // namespace

void Notifications::SetService(NotificationService* service) {
  Current() = service;
}

NotificationService& Notifications::Service() {
  static DesktopNotificationService desktop;
  return Current() ? *Current() : desktop;
}
