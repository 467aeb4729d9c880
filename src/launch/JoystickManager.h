#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class RectTransform;

// A screen joystick that appears where the finger goes down; its knob follows the finger
// up to the base's reach and mainDir reports the offset.
class JoystickManager : public Component {
 public:
  Ref<Transform> joystickIn;
  Ref<Transform> joystickOut;
  Vector3 pointA;
  Vector2 dir;
  Vector3 mainDir;
  Ref<RectTransform> rect;

  // Screen units of knob travel per unit of dir.
  static constexpr float kReach = 100.0f;

  void Start() override;
  void Update() override;

  void DisableIt();

 private:
  void ShowBase(bool state);
};
