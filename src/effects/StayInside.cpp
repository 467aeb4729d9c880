/*
 * Update places the icon over its parent at the icon's own height, then LateUpdate pulls it back
 * when it lies too far out.
 */
#include "effects/StayInside.h"

#include "platform/core/Transform.h"

void StayInside::Update() {
  Transform* parent = transform().parent();
  if (!parent) return;
  parentPos = parent->position();
  const Vector3 p = transform().position();
  transform().SetPosition({parentPos.x, p.y, parentPos.z});
}

void StayInside::LateUpdate() {
  if (!MinimapCam) return;
  const Vector3 c = MinimapCam->transform().localPosition() - Vector3(0, 0.5f, 0);
  const Vector3 p = transform().position();
  const float distance = Vector3::Distance(p, c);
  // At distance 50 with size 40 the offset shrinks by 0.8, keeping its direction.
  if (distance > MinimapSize && distance > 0)
    transform().SetPosition(c + (p - c) * (MinimapSize / distance));
}
