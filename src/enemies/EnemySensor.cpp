#include "enemies/EnemySensor.h"

#include "army/SoldierController.h"
#include "enemies/EnemyController.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

void EnemySensor::OnEnable() {
  ColliderState(true);
}

void EnemySensor::ColliderState(bool state) {
  if (thisCollider) thisCollider->SetEnabled(state);
  if (!state) return;
  // One sweep at a time: a second one would grow the volume twice as fast.
  StopAllCoroutines();
  StartCoroutine(GrowScale());
}

Routine EnemySensor::GrowScale() {
  transform().SetLocalScale(Vector3::zero());
  while (true) {
    const float grow = Time::deltaTime() * kGrowSpeed;
    Vector3 scale = transform().localScale() + Vector3(grow, grow, grow);
    if (scale.x > kMaxScale) scale = Vector3::zero();
    transform().SetLocalScale(scale);
    co_await NextFrame{};
  }
}

void EnemySensor::OnTriggerEnter(Collider& other) {
  if (!controller || !other.gameObject().CompareTag("Soldier")) return;
  // Placed cards carry the tag too; only a soldier can be fought.
  auto* soldier = other.GetComponentInParent<SoldierController>(true);
  if (!soldier) return;
  // A fresh enemy only picks a soldier nobody is fighting yet; after its first fight any will do.
  if (!controller->fightedOnce && !soldier->attackTargets.empty()) return;
  controller->SetAttackTarget(&soldier->transform());
  if (thisCollider) thisCollider->SetEnabled(false);
  // The volume stays at the size it reached.
  StopAllCoroutines();
}
