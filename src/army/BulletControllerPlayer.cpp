/*
 * Moves a fired round forward and ends its flight at the first hit. The pool places and activates
 * the round; every physics step then advances it and casts RoundRay from the new position. A hit
 * passes on the carried damage and switches the round off, leaving it for the pool to fire again.
 */
#include "army/BulletControllerPlayer.h"

#include "army/RoundRay.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/PropController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

void BulletControllerPlayer::OnEnable() {
  if (audioSource && audioClip) audioSource->PlayOneShot(audioClip, soundVol);
}

// The carrier its pool arms sits on the round itself.
void BulletControllerPlayer::Awake() {
  if (!projectileNeeds) projectileNeeds = GetComponent<ProjectileNeeds>();
}

void BulletControllerPlayer::FixedUpdate() {
  transform().SetPosition(transform().position() +
                          transform().forward() * (bulletspeed * Time::deltaTime()));
  if (!RoundRay(transform().position(), transform().forward(), rayDis, layerMask, bodyLayers, hit))
    return;
  // Without a carrier the damage is 0: the enemy branch is skipped, but props still explode and
  // the hit effect still shows.
  const float damage = projectileNeeds ? projectileNeeds->damage : 0.0f;
  if (hit.collider && hit.collider->gameObject().CompareTag("Enemy") && damage > 0)
    if (auto* enemy = hit.collider->gameObject().GetComponentInParent<HealthControllerEnemy>(true))
      enemy->ReduceHealth(damage, &transform(), false, true);
  if (hit.collider)
    if (auto* prop = hit.collider->gameObject().GetComponentInParent<PropController>())
      prop->ExplodeWithHit(&transform());
  if (hitEnabler) hitEnabler->EnableObject(hit.point, hasAreaDamager ? damage : 0.0f);
  gameObject().SetActive(false);
}
