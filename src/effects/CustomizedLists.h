#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// A button's group switch: shows one list of objects and hides another.
class CustomizedLists : public Component {
 public:
  std::vector<Ref<GameObject>> objectsToEnable;
  std::vector<Ref<GameObject>> objectsToDisable;

  void Toggle();
};
