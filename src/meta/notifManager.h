#pragma once
#include <chrono>

#include "platform/core/Component.h"

// Re-arms the two reminders that invite the player back, 6 and 24 hours after every start of
// the game scene, on phones only. A player who comes back sooner pushes both back again.
class notifManager : public Component {
 public:
  static constexpr const char* kChannelId = "channel_id";
  static constexpr const char* kChannelName = "Notification Channel";
  static constexpr const char* kChannelDescription = "Reminder notifications";
  static constexpr int kChannelImportance = 3;  // default
  static constexpr const char* kTitle = "The battle of...";
  static constexpr const char* kTextA = "come dominate your enemies";
  static constexpr const char* kTextB = "Come dominate your enemies!";
  static constexpr std::chrono::hours kDelayA{6};
  static constexpr std::chrono::hours kDelayB{24};
  static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";

  int reminderA = -1;
  int reminderB = -1;

  void Start() override;
};
