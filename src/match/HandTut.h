#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

// A tutorial pointing hand that swings between where it starts and its target, slowing near
// each end.
class HandTut : public Component {
 public:
  Ref<GameObject> target;
  float smoothTimeToTarget = 0.5f;
  float smoothTimeBack = 0.5f;
  Vector3 startPos;
  bool goingToTarget = true;
  Vector3 velocity;

  void Start() override;
  void Update() override;
};
