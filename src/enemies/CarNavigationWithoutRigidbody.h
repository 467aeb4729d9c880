#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// A stand-alone driver for a car without a rigid body: it heads for its target, bends away
// from obstacles ahead and follows the ground's height and slope.
class CarNavigationWithoutRigidbody : public Component {
 public:
  Ref<Transform> target;
  float moveSpeed = 5;
  float turnSpeed = 2;
  float obstacleAvoidanceDistance = 5;
  float avoidStrength = 10;
  uint32_t obstacleLayer = 0;
  float groundCheckDistance = 5;
  float heightOffset = 1;

  // The car rides this high above the ground it finds.
  static constexpr float kRideHeight = 0.2f;

  void Update() override;

 private:
  void Navigate();
  void Avoid();
  void FollowGround();
  void Steer(Vector3 hitNormal);
};
