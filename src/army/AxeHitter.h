#pragma once
#include "platform/core/Component.h"

class Collider;
class GameManager;
class SoldierController;

// The melee volume a swing switches on. One swing hurts at most two enemies, at the type
// damage of the soldier's card, and shoves them along the blade's direction.
class AxeHitter : public Component {
 public:
  Ref<SoldierController> controller;
  Ref<GameManager> gameManager;
  int hitCount = 0;

  static constexpr int kMaxHitsPerSwing = 2;
  static constexpr float kShove = 10.0f;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
};
