#pragma once
#include "platform/core/Component.h"

class Collider;
class SoldierController;

// The landed soldier's volume: switched on at landing, it grows from nothing to full size
// over about ten seconds so the soldier is found first by the enemies nearest to it.
class SoldierSensor : public Component {
 public:
  Ref<SoldierController> soldierController;
  Ref<Collider> thisCollider;

  static constexpr float kFullScale = 100.0f;
  static constexpr float kGrowthRate = 10.0f;

  void Awake() override;
  void OnEnable() override;

  void ColliderState(bool state);

 private:
  Routine GrowIE();
};
