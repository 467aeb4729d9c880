#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// The box of weapons a placed card carries. Each main weapon arms one waiting soldier; extra
// weapons join the soldier their connected main weapon claimed.
class BoxController : public Component {
 public:
  std::vector<Ref<GameObject>> weapons;
  bool hasExtraWeapons = false;
  std::vector<Ref<GameObject>> extraWeapons;

  // Sends every weapon, main weapons first so that extras find their soldier claimed.
  void EnableWeapons();
  // Puts every weapon back in the box for the next wave.
  void GetWeaponsBack();
  // A merge raises the level the main weapons give their soldiers.
  void ChangeWeaponLevels();
};
