#pragma once
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// Shows its shout effects one after another, in a loop, one per call.
class ScreamManager : public Component {
 public:
  int index = 0;
  std::vector<Ref<GameObject>> objects;
  int totalObjects = 0;

  void Start() override;
  void EnableObject();

  std::span<const Callable> Callables() const override;
};
