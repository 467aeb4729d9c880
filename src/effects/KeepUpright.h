#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

// Holds an effect upright above its parent whatever the parent does: the fire on a wreck
// that has rolled onto its roof still burns upwards, from above the wreck.
class KeepUpright : public Component {
 public:
  // Above the parent's origin, in world units.
  float height = 1;
  // The pose the effect keeps, in world Euler angles (a particle cone opening up by default).
  Vector3 eulerAngles{-90, 0, 0};

  void LateUpdate() override;
};
