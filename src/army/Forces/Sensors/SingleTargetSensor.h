#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

// The volume of an emplacement that serves one gun. While the gun has nothing to shoot, any
// enemy inside is handed to it on the next physics step; only the enemy it handed over
// leaving the volume frees the gun.
template <class Gun>
class SingleTargetSensor : public Component {
 public:
  Ref<Gun> controller;
  Ref<Transform> target;

  void OnTriggerStay(Collider& other) override {
    Gun* gun = controller.get();
    if (!gun || gun->hasTarget || !other.gameObject().CompareTag("Enemy")) return;
    Transform* enemy = &other.gameObject().transform();
    gun->shootingTarget = enemy;
    gun->engaged = true;
    gun->hasTarget = true;
    target = enemy;
  }

  void OnTriggerExit(Collider& other) override {
    Gun* gun = controller.get();
    if (!gun || !other.gameObject().CompareTag("Enemy")) return;
    if (target.get() != &other.gameObject().transform()) return;
    gun->hasTarget = false;
    gun->engaged = false;
  }
};
