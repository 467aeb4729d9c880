/*
 * Awake stores the starting place; each enable returns there and restarts the delay, after which
 * Update flies to the target and deactivates the object.
 */
#include "effects/RandomItem.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void RandomItem::Awake() {
  firstPos = transform().position();
}

void RandomItem::OnEnable() {
  transform().SetPosition(firstPos);
  delayDelta = delayTime;
}

void RandomItem::Update() {
  if (delayDelta > 0) {
    delayDelta -= Time::deltaTime();
    return;
  }
  if (!target) return;
  // The goal is read every frame, so a moving target is followed.
  const Vector3 goal = target->transform().position();
  transform().SetPosition(
      Vector3::MoveTowards(transform().position(), goal, moveSpeed * Time::deltaTime()));
  // Arrival counts within one unit, without an exact match.
  if (Vector3::Distance(transform().position(), goal) >= 1.0f) return;
  if (arriveSource && arriveSound) arriveSource->PlayOneShot(arriveSound);
  gameObject().SetActive(false);
}
