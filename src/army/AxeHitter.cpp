/*
 * Hurts and shoves enemies on trigger contact, up to a limit that starts afresh each time the
 * component is enabled.
 */
#include "army/AxeHitter.h"

#include "army/SoldierController.h"
#include "enemies/HealthControllerEnemy.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

void AxeHitter::OnEnable() {
  hitCount = 0;
}

void AxeHitter::OnTriggerEnter(Collider& other) {
  // Counts 0 and 1 pass; at 2 the contact is ignored.
  if (hitCount > kMaxHitsPerSwing - 1) return;
  if (!other.gameObject().CompareTag("Enemy")) return;
  if (auto* enemy = other.gameObject().GetComponentInParent<HealthControllerEnemy>(true)) {
    const float damage = controller ? controller->TypeDamage() : 0.0f;
    enemy->ReduceHealth(damage, &transform(), false, true);
  }
  // Normalizing first keeps the impulse at exactly kShove.
  if (Rigidbody* body = other.attachedRigidbody())
    body->AddForce(transform().forward().normalized() * kShove, ForceMode::Impulse);
  hitCount += 1;
}
