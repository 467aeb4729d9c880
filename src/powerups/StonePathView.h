#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class AirStone;

// While the strike is aimed, the stone's drop point hangs over the marker and beyond it (the top
// of the battle view), and a row of dots shows the curve the stone will fly from there onto the
// marker.
class StonePathView : public Component {
 public:
  Ref<AirStone> stone;
  Ref<GameObject> marker;
  std::vector<Ref<GameObject>> dots;
  // Where the drop point hangs from the marker; it is the object this view sits on.
  Vector3 dropOffset{-3, 8, 6};

  void LateUpdate() override;
};
