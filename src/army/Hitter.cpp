/*
 * Deals kFlightDamage to the health component on or above each "Enemy" object the volume enters,
 * until the soldier's landed flag ends it.
 */
#include "army/Hitter.h"

#include "army/SoldierController.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void Hitter::OnTriggerEnter(Collider& other) {
  if (!soldierController || soldierController->landed) return;
  if (!other.gameObject().CompareTag("Enemy")) return;
  if (auto* enemy = other.gameObject().GetComponentInParent<HealthControllerEnemy>(true))
    enemy->ReduceHealth(kFlightDamage, &transform(), true, false);
}
