#pragma once
#include <cstdint>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RaycastHit.h"

class Enabler;
class ProjectileNeeds;

// A homing rocket. It climbs straight off its mount for a moment, then bends onto its target
// with a turn rate that builds up, and bursts on the first thing its look-ahead ray meets: the
// pooled explosion it shows carries the rocket's damage. Afterwards it hangs, inactive, on its
// mount again, ready for the next launch.
class RocketController : public Component {
 public:
  bool goingUp = false;
  float rayDis = 2;
  float goingUpTime = 1;
  Ref<Enabler> hitEnabler;
  uint32_t layerMask = 0xFFFFFFFFu;
  // Layers whose trigger volumes are bodies to strike (see RoundRay).
  uint32_t bodyLayers = 0;
  RaycastHit hit;
  float curretTurnSpeed = 0;
  Vector3 firstPos;
  Quaternion firstRot;
  Ref<Transform> theParent;
  Ref<ProjectileNeeds> projectileNeeds;
  float speed = 5;
  float turnSpeed = 0;
  float acceleration = 0;
  Ref<Transform> target;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void GoingDown();
  void Move();

  // Records the rocket's pose on its mount once. A rocket built inactive first wakes when it
  // is launched, already detached, so its launcher records the pose before detaching it.
  void RecordMount();

  std::span<const Callable> Callables() const override;

 private:
  bool hasPose_ = false;
};
