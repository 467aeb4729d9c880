#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Collider;

// A volume that marks the level points it touches as out of reach until it is told to let
// them go, which also switches the volume itself off.
class PointSensor : public Component {
 public:
  std::vector<Ref<GameObject>> points;

  void OnTriggerEnter(Collider& other) override;
  void MakePointsReachable();
};
