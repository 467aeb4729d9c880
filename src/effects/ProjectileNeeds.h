#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// The damage a pooled projectile or damage volume deals. Whoever fires or places the object
// writes it; the object reads it at the moment of contact, so the last write counts.
class ProjectileNeeds : public Component {
 public:
  float damage = 0;
  Ref<GameObject> target;
};
