/*
 * Flies a round forward each fixed step and casts a ray ahead of it; the first hit deals its
 * damage, shows the effect and switches the round off.
 */
#include "army/BulletControllerMG.h"

#include "army/RoundRay.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/PropController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

// The carrier its pool arms sits on the round itself.
void BulletControllerMG::Awake() {
  if (!projectileNeeds) projectileNeeds = GetComponent<ProjectileNeeds>();
}

void BulletControllerMG::FixedUpdate() {
  // The move comes first, so the ray starts from the new position.
  transform().SetPosition(transform().position() +
                          transform().forward() * (bulletspeed * Time::deltaTime()));
  // The reach follows the time scale: at 2 the ray is twice rayDis long.
  if (!RoundRay(transform().position(), transform().forward(), rayDis * Time::timeScale(),
                layerMask, bodyLayers, hit))
    return;
  if (hit.collider && hit.collider->gameObject().CompareTag("Enemy"))
    if (auto* enemy = hit.collider->gameObject().GetComponentInParent<HealthControllerEnemy>(true))
      enemy->ReduceHealth(projectileNeeds ? projectileNeeds->damage : 0.0f, &transform(), false,
                          false);
  if (hit.collider)
    if (auto* prop = hit.collider->gameObject().GetComponentInParent<PropController>())
      prop->ExplodeWithHit(&transform());
  if (hitEnabler) hitEnabler->EnableObject(hit.point, 0);
  // Whatever was hit ends the flight; the round is deactivated, not destroyed, so it can be used
  // again.
  gameObject().SetActive(false);
}
