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
  // An unstarted GrowScale made with the object and handed back to the routine pool just
  // before the first real one starts: the pool has a block of its size before a pooled
  // object first needs it, so that first start costs no allocation in the fight.
  Routine reservedFrame_ = GrowScale();
};
