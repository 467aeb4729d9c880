#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/RaycastHit.h"

class Enabler;

// A harmless shot: it flies straight and shows an impact where it meets something, for the
// shots of the scene that must not hurt anyone.
class BulletPlayerNoDamage : public Component {
 public:
  float bulletspeed = 1;
  float rayDis = 2;
  Ref<Enabler> hitEnabler;
  uint32_t layerMask = 0;
  RaycastHit hit;

  void FixedUpdate() override;
};
