#pragma once
#include "platform/core/Component.h"

class Collider;
class HummerControllerEnemy;

// The car's look-out: a trigger volume around it. The first soldier to come inside becomes the
// car's target; the volume then switches itself off until the car drops that target.
class HummerSensorEnemy : public Component {
 public:
  Ref<Collider> thisCollider;
  Ref<HummerControllerEnemy> enemyController;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
};
