/*
 * Serves floating numbers from a ring: each call shows the object at the index, writes the rounded
 * damage into the text at the same index, then advances.
 */
#include "effects/DamageEnabler.h"

#include <string>

#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Text.h"

void DamageEnabler::EnableObject(const Transform& appearPlace, float damage, Vector3 offset) {
  const int count = static_cast<int>(objects.size());
  if (count == 0) return;
  // The index is a public field, so a value outside the pool restarts at 0.
  if (index < 0 || index >= count) index = 0;
  if (GameObject* number = objects[index].get()) {
    number->SetActive(true);
    number->transform().SetPosition(appearPlace.position() + offset);
  }
  // Halves go to the even neighbour: 12.5 shows 12, 13.5 shows 14.
  if (index < static_cast<int>(damageTexts.size()) && damageTexts[index])
    damageTexts[index]->SetText(std::to_string(Mathf::RoundToInt(damage)));
  index = index + 1;
  // With three objects the order is 0, 1, 2, 0.
  if (index == count) index = 0;
}
