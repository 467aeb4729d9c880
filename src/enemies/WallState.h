#pragma once
#include "platform/core/Component.h"

// Which wall of a level piece this is, for the level's own scripts; the game reads nothing here.
class WallState : public Component {
 public:
  int whichWall = 0;
};
