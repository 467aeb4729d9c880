#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Camera;

// Keeps its forward axis pointed at a camera (labels and bars over the battlefield).
class LookAtCamera : public Component {
 public:
  Ref<Camera> theCamera;

  void Update() override;
};
