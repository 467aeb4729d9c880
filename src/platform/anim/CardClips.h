#pragma once
#include <memory>

#include "platform/anim/AnimatorController.h"

// The board card's animation: a quick pop when it is dropped on its cells.
class CardClips {
 public:
  // Scale 1 -> 1.15 -> 1 of the animator's own object (relative to its rest size).
  static ClipPtr Scale();
  // Rests in "Idle"; the trigger "scale" plays the pop (again from the start if
  // it is already popping) and returns to rest.
  static std::shared_ptr<AnimatorController> Controller();
};
