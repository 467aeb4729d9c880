#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// Designer-visible attack bookkeeping kept on some unit models; nothing reads it.
class AttackingState : public Component {
 public:
  int whichPath = 0;
  bool engaged = false;
  Ref<GameObject> shootingTarget;

  void SetTarget(GameObject* target);
  void CheckTarget(GameObject* target);
};
