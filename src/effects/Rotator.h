#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

// Spins its object about its own axes at a constant rate (coins, rays behind rewards).
class Rotator : public Component {
 public:
  float rotationSpeed = 10;  // degrees per second per unit of axis
  Vector3 targetAxis{0, 1, 0};
  bool stopRotating = false;

  void Update() override;
};
