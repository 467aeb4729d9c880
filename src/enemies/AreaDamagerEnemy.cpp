/*
 * Opens a damage window on enable and closes it with a delayed call to DisableIt. Colliders
 * entering in between pass their damage to a soldier's health or to the player's base.
 */
#include "enemies/AreaDamagerEnemy.h"

#include "army/HealthController.h"
#include "enemies/PlayerBase.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

std::span<const Callable> AreaDamagerEnemy::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(AreaDamagerEnemy, DisableIt)};
  return table;
}

void AreaDamagerEnemy::OnEnable() {
  isDamaging = true;
  Invoke("DisableIt", kDamageWindow);
}

void AreaDamagerEnemy::DisableIt() {
  isDamaging = false;
}

void AreaDamagerEnemy::OnTriggerEnter(Collider& other) {
  // The object may stay active after the window, but later entries do no harm.
  if (!isDamaging) return;
  if (other.gameObject().CompareTag("Soldier")) {
    if (auto* health = other.GetComponentInParent<HealthController>(true))
      health->ReduceHealth(damage, &transform(), true);
    // A collider tagged as a soldier never reaches the base check, even when no health was found.
    return;
  }
  // A blast beside the base shakes it too.
  if (auto* base = other.GetComponentInParent<PlayerBase>(true)) base->ReduceHealth(damage);
}
