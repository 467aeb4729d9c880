#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/RaycastHit.h"

class Enabler;

// One enemy bullet: it flies straight along its own forward direction, looks a short way
// ahead every physics step and stops at the first thing it meets, hurting it if it is a soldier.
class BulletControllerEnemy : public Component {
 public:
  float bulletspeed = 1;
  float rayDis = 2;
  float damage = 100;
  Ref<Enabler> hitEnabler;
  uint32_t layerMask = 0;
  RaycastHit hit;

  void FixedUpdate() override;
};
