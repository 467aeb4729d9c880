/*
 * Grows the sensor's volume from nothing to kFullScale each time it is enabled or ColliderState
 * turns it on, so near enemies are reached before far ones.
 */
#include "army/SoldierSensor.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

void SoldierSensor::Awake() {
  thisCollider = GetComponent<Collider>();
}

void SoldierSensor::OnEnable() {
  StartCoroutine(GrowIE());
}

Routine SoldierSensor::GrowIE() {
  transform().SetLocalScale(Vector3::zero());
  // Testing x is enough, since all axes grow alike.
  while (transform().localScale().x < kFullScale) {
    const float step = Time::deltaTime() * kGrowthRate;
    transform().SetLocalScale(transform().localScale() + Vector3(step, step, step));
    co_await NextFrame{};
  }
}

void SoldierSensor::ColliderState(bool state) {
  if (thisCollider) thisCollider->SetEnabled(state);
  if (state) StartCoroutine(GrowIE());
}
