/*
 * Moves the shot forward in each physics step, then casts a ray rayDis ahead from the new
 * position; a hit shows the impact with zero damage and switches the shot off.
 */
#include "powerups/BulletPlayerNoDamage.h"

#include "effects/Enabler.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

void BulletPlayerNoDamage::FixedUpdate() {
  Transform& t = transform();
  t.SetPosition(t.position() + t.forward() * (bulletspeed * Time::deltaTime()));
  if (!Physics::Raycast(t.position(), t.forward(), rayDis, layerMask, hit)) return;
  const Vector3 at = hit.point;
  // The hit's pointers are only good for this call.
  hit = {hit.point, hit.normal, hit.distance, nullptr, nullptr, nullptr};
  if (hitEnabler) hitEnabler->EnableObject(at, 0);
  gameObject().SetActive(false);
}
