#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Collider;
class EnemyController;

// The enemy's search volume: it grows outward from the enemy again and again, so the first
// soldier it touches is the nearest one, and hands that soldier to the enemy.
class EnemySensor : public Component {
 public:
  Ref<EnemyController> controller;
  Ref<Collider> thisCollider;

  // Scale units per second of the sweep, and the size at which it starts over.
  static constexpr float kGrowSpeed = 20;
  static constexpr float kMaxScale = 30;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;

  void ColliderState(bool state);
  Routine GrowScale();

 private:
  // Every enemy sweeps at once when a ring breaks up: each keeps room for its sweep.
  RoutineReserve sweepFrame_{GrowScale()};
};
