/*
 * Turns trigger contacts into damage while a flag is up; enabling the object raises the flag and a
 * delayed call by name drops it.
 */
#include "army/AreaDamager.h"

#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void AreaDamager::OnEnable() {
  isDamaging = true;
  // A copy shown again before its window closed gets a fresh window, not two closings.
  CancelInvoke("DisableIt");
  Invoke("DisableIt", kWindow);
}

void AreaDamager::DisableIt() {
  isDamaging = false;
}

void AreaDamager::OnTriggerEnter(Collider& other) {
  if (!isDamaging || !other.gameObject().CompareTag("Enemy")) return;
  auto* enemy = other.gameObject().GetComponentInParent<HealthControllerEnemy>(true);
  if (!enemy) return;
  // Without a carrier the hit still lands, with zero damage.
  const float damage = projectileNeeds ? projectileNeeds->damage : 0.0f;
  enemy->ReduceHealth(damage, &transform(), true, true);
}

// Pairs the name used by Invoke and CancelInvoke with the method, so renames must match.
std::span<const Callable> AreaDamager::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(AreaDamager, DisableIt)};
  return table;
}
