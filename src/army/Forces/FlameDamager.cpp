/*
 * Burns enemies that enter a volume which switches itself off 0.1 s after each activation.
 */
#include "army/Forces/FlameDamager.h"

#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void FlameDamager::OnEnable() {
  // A timer left over from an earlier activation would otherwise end this pulse early.
  CancelInvoke("DisableIt");
  Invoke("DisableIt", kPulse);
}

void FlameDamager::DisableIt() {
  gameObject().SetActive(false);
}

void FlameDamager::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Enemy")) return;
  auto* enemy = other.gameObject().GetComponentInParent<HealthControllerEnemy>(true);
  if (!enemy) return;
  enemy->ReduceHealth(projectileNeeds ? projectileNeeds->damage : 0.0f, &transform(), false, true);
}

// DisableIt has to stay listed under the name that Invoke uses.
std::span<const Callable> FlameDamager::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(FlameDamager, DisableIt)};
  return table;
}
