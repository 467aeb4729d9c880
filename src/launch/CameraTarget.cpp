/*
 * Keeps the ball's local position from Awake, so BackToBucket can stop its physics, reparent it
 * and restore that spot.
 */
#include "launch/CameraTarget.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

void CameraTarget::Awake() {
  firstPos = transform().localPosition();
}

void CameraTarget::BackToBucket() {
  if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
  transform().SetParent(bucketParent.get(), true);
  transform().SetLocalPosition(firstPos);
}
