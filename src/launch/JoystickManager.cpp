/*
 * Turns a drag into a direction: the press point becomes the origin, the offset from it is limited
 * and scaled into dir, and mainDir carries that on the ground plane as x and z. Without a held
 * button Update sets mainDir to zero, while dir keeps its last value. DisableIt puts the stick
 * away without waiting for a release.
 */
#include "launch/JoystickManager.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

void JoystickManager::Start() {
  ShowBase(false);
  rect = GetComponent<RectTransform>();
}

void JoystickManager::ShowBase(bool state) {
  if (joystickOut) joystickOut->gameObject().SetActive(state);
}

void JoystickManager::Update() {
  // A finger on a button belongs to the button.
  if (EventSystem* events = EventSystem::current(); events && events->currentSelectedGameObject())
    return;
  const Vector2 pointer = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    const Vector3 at(pointer.x, pointer.y, transform().position().z);
    if (joystickIn) joystickIn->SetPosition(at);
    if (joystickOut) joystickOut->SetPosition(at);
    pointA = at;
    ShowBase(true);
  }
  if (Input::GetMouseButton(0)) {
    Vector2 d = pointer - Vector2(pointA.x, pointA.y);
    const float limit = transform().localScale().x * kReach;
    // At scale 1 a drag of 250 is cut to 100, giving dir a length of 1; at scale 2 the length can
    // reach 2.
    if (d.magnitude() > limit) d = d.normalized() * limit;
    dir = d / kReach;
    mainDir = Vector3(dir.x, 0, dir.y);
    if (joystickIn) joystickIn->SetPosition(pointA + Vector3(dir.x, dir.y, 0) * kReach);
  } else {
    mainDir = Vector3::zero();
  }
  if (Input::GetMouseButtonUp(0)) {
    ShowBase(false);
    if (joystickIn) joystickIn->SetLocalPosition(Vector3::zero());
  }
}

void JoystickManager::DisableIt() {
  mainDir = Vector3::zero();
  ShowBase(false);
  if (joystickIn) joystickIn->SetLocalPosition(Vector3::zero());
}
