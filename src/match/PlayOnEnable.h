#pragma once
#include <string>

#include "platform/core/Component.h"

// Restarts its object's animation from the first frame whenever the object is shown, so a
// popup plays its whole animation (and its events) on every showing.
class PlayOnEnable : public Component {
 public:
  std::string stateName;

  void OnEnable() override;
};
