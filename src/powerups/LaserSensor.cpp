/*
 * Casts a ray forward each frame and moves the head to the hit; a miss puts it laserLength ahead,
 * by default 500 against the ray's reach of 200.
 */
#include "powerups/LaserSensor.h"

#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

void LaserSensor::Update() {
  if (!laserHead) return;
  const Vector3 from = transform().position();
  const Vector3 ahead = transform().forward();
  if (Physics::Raycast(from, ahead, kRayLength, layerMask, hit)) {
    laserHead->transform().SetPosition(hit.point);
    hit = {hit.point, hit.normal, hit.distance, nullptr, nullptr, nullptr};
  } else {
    laserHead->transform().SetPosition(from + ahead * laserLength);
  }
}
