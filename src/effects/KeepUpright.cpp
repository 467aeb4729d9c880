/*
 * Sets the world pose in LateUpdate, after the frame's Update calls; without a parent only the
 * rotation is held.
 */
#include "effects/KeepUpright.h"

#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"

void KeepUpright::LateUpdate() {
  Transform& t = transform();
  if (Transform* parent = t.parent()) t.SetPosition(parent->position() + Vector3(0, height, 0));
  t.SetRotation(Quaternion::Euler(eulerAngles));
}
