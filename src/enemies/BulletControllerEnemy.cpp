#include "enemies/BulletControllerEnemy.h"

#include "army/HealthController.h"
#include "effects/Enabler.h"
#include "enemies/PlayerBase.h"
#include "enemies/PropController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

void BulletControllerEnemy::FixedUpdate() {
  Transform& t = transform();
  t.SetPosition(t.position() + t.forward() * (bulletspeed * Time::deltaTime()));
  if (!Physics::Raycast(t.position(), t.forward(), rayDis, layerMask, hit)) return;
  // The hit's pointers are only good for this call.
  Collider* other = hit.collider;
  if (other && other->gameObject().CompareTag("Soldier")) {
    if (auto* health = other->GetComponentInParent<HealthController>(true))
      health->ReduceHealth(damage, &t, false);
  } else if (other) {
    // Stray fire that reaches the player's base wears it down; props shrug enemy fire off.
    if (auto* base = other->GetComponentInParent<PlayerBase>(true)) base->ReduceHealth(damage);
    if (auto* prop = other->GetComponentInParent<PropController>(true)) prop->Explode(true);
  }
  if (hitEnabler) hitEnabler->EnableObject(hit.point, 0);
  gameObject().SetActive(false);
}
