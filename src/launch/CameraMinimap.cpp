/*
 * Closes a share of the horizontal gap per frame, clamped so a long frame lands on the target
 * without overshooting.
 */
#include "launch/CameraMinimap.h"

#include "platform/core/Time.h"

void CameraMinimap::Update() {
  if (!target) return;
  const Vector3 p = transform().position();
  const Vector3 goal(target->position().x, p.y, target->position().z);
  transform().SetPosition(Vector3::Lerp(p, goal, Mathf::Clamp01(Time::deltaTime() * kFollowRate)));
}
