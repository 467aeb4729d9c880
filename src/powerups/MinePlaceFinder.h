#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// One per level design: the places a mine may be laid on are the children of its object.
class MinePlaceFinder : public Component {
 public:
  std::vector<Ref<Transform>> minePlaces;

  void Start() override;
};
