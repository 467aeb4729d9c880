#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// One attempt icon of the attempt warning: available, or crossed out once its wave is used.
class Attempt : public Component {
 public:
  Ref<GameObject> enabledIcon;
  Ref<GameObject> disabledIcon;

  void ChangeIcon();
};
