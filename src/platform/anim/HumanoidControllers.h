#pragma once
#include <memory>
#include <string>

#include "platform/anim/AnimatorController.h"

// The standard wiring of a humanoid's animation set, with the parameter names the
// soldiers and enemies drive. Only the attack (and shot) clips differ between unit
// types, so a builder makes one set per type and shares it among that type's units.
class HumanoidControllers {
 public:
  // Player soldier: triggers "grab", "idle", "land", "shoot"; flags "isRunning",
  // "isAttacking", "inAir", "isShooting". An empty attack clip leaves the attack
  // state holding its pose (an unarmed soldier never attacks); an empty shot clip
  // plays a plain gun shot.
  static std::shared_ptr<AnimatorController> Soldier(std::string name, ClipPtr attack,
                                                     ClipPtr shoot = nullptr,
                                                     ClipPtr shooting = nullptr);
  // Enemy infantry: flags "isRunning", "isAttacking"; triggers "idle", "cheer", "stun".
  static std::shared_ptr<AnimatorController> Enemy(std::string name, ClipPtr attack);
};
