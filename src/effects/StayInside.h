#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

// A minimap icon: follows its parent over the ground and stays inside the minimap's circle.
class StayInside : public Component {
 public:
  Ref<GameObject> MinimapCam;
  float MinimapSize = 0;
  Vector3 parentPos;

  void Update() override;
  void LateUpdate() override;
};
