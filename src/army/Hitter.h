#pragma once
#include "platform/core/Component.h"

class Collider;
class SoldierController;

// The flying soldier's contact volume: every enemy it touches before the soldier lands takes
// a blast. Kills by it call no replacement out of the enemy ring.
class Hitter : public Component {
 public:
  Ref<SoldierController> soldierController;

  static constexpr float kFlightDamage = 350.0f;

  void OnTriggerEnter(Collider& other) override;
};
