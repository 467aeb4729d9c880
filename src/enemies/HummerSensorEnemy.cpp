/*
 * Pairs the car with a soldier entering the volume: the car gets its target, and the soldier is
 * sent against the strike point, or the car itself where there is none.
 */
#include "enemies/HummerSensorEnemy.h"

#include "army/SoldierController.h"
#include "enemies/HummerControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void HummerSensorEnemy::Awake() {
  if (!thisCollider) thisCollider = GetComponent<Collider>();
}

void HummerSensorEnemy::OnTriggerEnter(Collider& other) {
  if (!enemyController || !other.gameObject().CompareTag("Soldier")) return;
  HummerControllerEnemy& car = *enemyController;
  car.shootingTarget = &other.transform();
  car.engaged = true;
  // Soldiers strike back only at what engages them; the car is one of those.
  if (auto* soldier = other.GetComponentInParent<SoldierController>(true))
    soldier->SetAttackTarget(car.strikePoint ? car.strikePoint.get() : &car.transform());
  // DropTarget switches the car's sensorCollider back on, so that field must refer to this same
  // collider.
  if (thisCollider) thisCollider->SetEnabled(false);
}
