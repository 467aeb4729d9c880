#pragma once
#include <memory>
#include <string_view>

#include "platform/anim/AnimatorController.h"
#include "platform/math/Vector3.h"

// The catapult's animation: with the flag "Active" the arm swings forward from
// its rest rotation to `swing` (local Euler degrees, relative to rest) and holds
// there; when the flag clears it eases back.
class CatapultClips {
 public:
  static ClipPtr ArmSwing(std::string_view armPart, Vector3 swing, float seconds);
  static std::shared_ptr<AnimatorController> ArmController(std::string_view armPart, Vector3 swing,
                                                           float seconds = 0.35f);
};
