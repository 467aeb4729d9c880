/*
 * Passes a card's orders on to the WeaponController of each weapon in its lists, with extra
 * weapons handled only when hasExtraWeapons is set.
 */
#include "army/BoxController.h"

#include "army/WeaponController.h"

namespace {

// Null for an empty slot or an object without the component, so callers skip both.
WeaponController* WeaponOf(const Ref<GameObject>& o) {
  return o ? o->GetComponent<WeaponController>() : nullptr;
}

}  // namespace

void BoxController::EnableWeapons() {
  for (const Ref<GameObject>& w : weapons)
    if (WeaponController* weapon = WeaponOf(w)) {
      weapon->SetFirstTransform();
      weapon->Move(false);
    }
  if (!hasExtraWeapons) return;
  for (const Ref<GameObject>& w : extraWeapons)
    if (WeaponController* weapon = WeaponOf(w)) {
      weapon->SetFirstTransform();
      weapon->Move(true);
    }
}

void BoxController::GetWeaponsBack() {
  auto restore = [](const Ref<GameObject>& w) {
    if (!w) return;
    // Reactivated before GetBack, and even when the object has no WeaponController.
    w->SetActive(true);
    if (WeaponController* weapon = WeaponOf(w)) weapon->GetBack();
  };
  for (const Ref<GameObject>& w : weapons) restore(w);
  if (!hasExtraWeapons) return;
  for (const Ref<GameObject>& w : extraWeapons) restore(w);
}

void BoxController::ChangeWeaponLevels() {
  for (const Ref<GameObject>& w : weapons)
    if (WeaponController* weapon = WeaponOf(w)) weapon->weaponLevel += 1;
}
