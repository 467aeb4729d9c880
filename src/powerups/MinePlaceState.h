#pragma once
#include "platform/core/Component.h"

// On a mine marker: which of the level's mine places it stands on.
class MinePlaceState : public Component {
 public:
  int placeIndex = 0;
};
