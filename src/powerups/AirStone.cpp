/*
 * Flies a thrown stone to its target and ends the flight at the first contact. Enabling the object
 * restarts the flight from wherever it then stands, so a launcher must place it before activating
 * it. Update reads the target anew each frame, so a moving target bends the path.
 */
#include "powerups/AirStone.h"

#include "effects/ProjectileNeeds.h"
#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

void AirStone::Start() {
  if (projectileNeeds && gameManager && armyType >= 1 &&
      armyType <= static_cast<int>(gameManager->cardDamages.size()))
    projectileNeeds->damage = gameManager->cardDamages[armyType - 1];
}

void AirStone::OnEnable() {
  startPos = transform().position();
  t = 0;
}

Vector3 AirStone::PathPoint(Vector3 from, Vector3 to, Vector3 offset, float s) {
  const Vector3 control = (from + to) * 0.5f + offset;
  // Nested lerps give a quadratic curve: with offset {0, 2, 0} the halfway point lies 1 above the
  // midpoint, half the offset.
  return Vector3::Lerp(Vector3::Lerp(from, control, s), Vector3::Lerp(control, to, s), s);
}

void AirStone::Update() {
  if (t >= 1 || !target) return;
  t += Time::deltaTime() * speed;
  transform().SetPosition(
      PathPoint(startPos, target->transform().position(), curveOffset, Mathf::Clamp01(t)));
}

void AirStone::OnTriggerEnter(Collider&) {
  if (stonePaticle) {
    // An impact still showing from the last strike starts over, so this one deals its damage.
    stonePaticle->SetActive(false);
    stonePaticle->transform().SetPosition(transform().position());
    stonePaticle->SetActive(true);
  }
  if (theParent) transform().SetParent(&theParent->transform(), true);
  gameObject().SetActive(false);
}
