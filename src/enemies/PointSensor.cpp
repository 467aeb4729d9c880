/*
 * Retags the points it touches and remembers them, so that exactly those can be restored.
 */
#include "enemies/PointSensor.h"

#include "platform/physics/Collider.h"

void PointSensor::OnTriggerEnter(Collider& other) {
  GameObject& point = other.gameObject();
  // Also keeps a point already claimed from being listed twice.
  if (!point.CompareTag("Reachable")) return;
  point.SetTag("Unreachable");
  points.emplace_back(point);
}

void PointSensor::MakePointsReachable() {
  for (const Ref<GameObject>& point : points)
    if (point) point->SetTag("Reachable");
  points.clear();
  gameObject().SetActive(false);
}
