#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

// The catapult's ball, which the camera chases through the flight; it goes back into the
// bucket once the camera has passed the gate.
class CameraTarget : public Component {
 public:
  Vector3 firstPos;
  Ref<Transform> bucketParent;

  void Awake() override;
  void BackToBucket();
};
