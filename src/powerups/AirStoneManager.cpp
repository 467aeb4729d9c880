/*
 * Moves the marker to the aim point each frame until a release throws the stone. ThrowStone gives
 * the stone the marker object as its target, so Update places the marker first.
 */
#include "powerups/AirStoneManager.h"

#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStone.h"

void AirStoneManager::OnEnable() {
  armedFrame_ = Time::frameCount();
}

void AirStoneManager::Update() {
  if (!cameraMain || (gameManager && gameManager->gameIsPaused)) return;
  const Vector3 aim = AirArrow::AimPoint(*cameraMain, Input::mousePosition(), shootMask);
  if (rangeT) {
    Transform& marker = rangeT->transform();
    marker.SetPosition({aim.x, marker.position().y, aim.z});
  }
  if (Input::GetMouseButtonUp(0) && Time::frameCount() != armedFrame_) {
    ThrowStone(aim);
    if (gameManager) gameManager->AirStoneState(false);
  }
}

void AirStoneManager::ThrowStone(Vector3 target) {
  if (!theStone) return;
  Vector3 dir = target - transform().position();
  dir = dir.magnitude() > 0.00001f ? dir.normalized() : Vector3::zero();
  Transform& stone = theStone->transform();
  stone.SetRotation(Quaternion::LookRotation(dir));
  if (auto* flight = theStone->GetComponent<AirStone>()) flight->target = rangeT;
  // Zeroed before detaching: under a parent this means the parent's origin, afterwards it would
  // mean the world's.
  stone.SetLocalPosition(Vector3::zero());
  stone.SetParent(nullptr, true);
  // Activated last, so the flight starts with its target and position already set.
  theStone->SetActive(true);
}
