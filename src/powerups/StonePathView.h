#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AirStone;

// While the strike is aimed, a row of dots shows the curve the stone will fly from its drop
// point onto the marker.
class StonePathView : public Component {
 public:
  Ref<AirStone> stone;
  Ref<GameObject> marker;
  std::vector<Ref<GameObject>> dots;

  void LateUpdate() override;
};
