#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/RaycastHit.h"

// A laser sight: its head sits where the object's forward ray first meets something, or far
// ahead when it meets nothing.
class LaserSensor : public Component {
 public:
  static constexpr float kRayLength = 200;

  RaycastHit hit;
  uint32_t layerMask = 0;
  Ref<GameObject> laserLine;
  float laserLength = 500;
  Ref<GameObject> laserHead;

  void Update() override;
};
