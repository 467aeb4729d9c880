#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class AudioClip;
class GameManager;
class SoldierController;

// One weapon in a card's box. Sent, it claims a waiting soldier (or, as an extra, the soldier
// of its connected weapon), waits a second while the soldier grabs, then flies to one of the
// soldier's mount points and hands itself over.
class WeaponController : public Component {
 public:
  int weaponType = 0;
  Ref<SoldierController> soldierTarget;
  const float moveSpeed = 8;
  const float rotSpeed = 5;
  Ref<GameManager> gameManager;
  Vector3 firstPos;
  Quaternion firstRot;
  int weaponLevel = 1;
  bool itsExtra = false;
  int extraIndex = 0;
  int weaponParentIndex = 0;
  Ref<WeaponController> connectedWeapon;

  // Seconds the soldier spends grabbing before the weapon leaves.
  static constexpr float kGrabWait = 1.0f;
  // Within this distance of its mount the weapon counts as arrived.
  static constexpr float kArriveDistance = 1.0f;
  // Weapon models lie along +y; the mounts hold them with this turn, Euler (-90, 0, 90).
  static constexpr Quaternion kMountOffset{-0.5f, 0.5f, 0.5f, 0.5f};

  // Heard from the soldier it flies to, as it leaves the box.
  std::shared_ptr<const AudioClip> flySound;

  void Awake() override;
  void Start() override;

  void SetFirstTransform();
  void Move(bool extra);
  void GetBack();

 private:
  Routine MoveIE();
};
