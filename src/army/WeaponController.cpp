/*
 * Flies a weapon to a soldier's mount point, reports its arrival to the soldier and switches the
 * weapon off. Move chooses the target and starts MoveIE, which steers frame by frame. An extra
 * copies the target of its connected weapon, so that weapon's Move has to run first. GetBack
 * restores the pose that SetFirstTransform stored earlier.
 */
#include "army/WeaponController.h"

#include "army/SoldierController.h"
#include "board/CardController.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

void WeaponController::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void WeaponController::Start() {
  if (itsExtra) return;
  // A main weapon gives its soldier the type of the card it lies in.
  if (auto* card = GetComponentInParent<CardController>(true)) weaponType = card->cardType;
}

void WeaponController::SetFirstTransform() {
  firstPos = transform().position();
  firstRot = transform().rotation();
}

void WeaponController::Move(bool extra) {
  if (extra) {
    soldierTarget = connectedWeapon ? connectedWeapon->soldierTarget : Ref<SoldierController>();
  } else {
    soldierTarget = nullptr;
    if (gameManager)
      if (GameObject* soldier = gameManager->FreeSoldier())
        soldierTarget = soldier->GetComponent<SoldierController>();
    if (soldierTarget) {
      soldierTarget->armyLevel = weaponLevel;
      soldierTarget->GrabTheWeapon();
    }
  }
  StartCoroutine(MoveIE());
}

Routine WeaponController::MoveIE() {
  co_await Seconds{kGrabWait};
  if (SoldierController* soldier = soldierTarget.get(); soldier && soldier->audioSource && flySound)
    soldier->audioSource->PlayOneShot(flySound);
  for (;;) {
    SoldierController* soldier = soldierTarget.get();
    // Checked again on each pass, because the soldier may be gone after a wait; the weapon then
    // stops where it is and stays active.
    if (!soldier || weaponParentIndex < 0 ||
        weaponParentIndex >= static_cast<int>(soldier->weaponParents.size()) ||
        !soldier->weaponParents[weaponParentIndex])
      co_return;
    const Transform& mount = *soldier->weaponParents[weaponParentIndex];
    if (Vector3::Distance(transform().position(), mount.position()) > kArriveDistance) {
      const float dt = Time::deltaTime();
      // Each frame covers dt * 8 of the distance left, 16 percent at 0.02 s, so the flight slows
      // towards the mount and needs kArriveDistance to end. The clamp stops a frame longer than
      // 0.125 s from overshooting.
      transform().SetPosition(
          Vector3::Lerp(transform().position(), mount.position(), Mathf::Clamp01(dt * moveSpeed)));
      transform().SetRotation(Quaternion::Slerp(transform().rotation(),
                                                mount.rotation() * kMountOffset, dt * rotSpeed));
      co_await NextFrame{};
      continue;
    }
    if (itsExtra)
      soldier->AppearExtraWeapon(extraIndex, weaponParentIndex);
    else
      soldier->AppearTheWeapon(weaponType);
    // Last: hiding the weapon ends this routine.
    gameObject().SetActive(false);
    co_return;
  }
}

void WeaponController::GetBack() {
  transform().SetPositionAndRotation(firstPos, firstRot);
}
