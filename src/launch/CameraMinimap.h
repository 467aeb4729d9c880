#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// The overhead minimap camera: it slides over its target at its own height.
class CameraMinimap : public Component {
 public:
  Ref<Transform> target;

  static constexpr float kFollowRate = 10.0f;

  void Update() override;
};
