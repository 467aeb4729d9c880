/*
 * Stores the gun model's local pose at Start and pulls the model back to it every frame.
 * ApplyKickback offsets the current pose, not the stored one, so quick shots add up.
 */
#include "powerups/AdsController.h"

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

void AdsController::Start() {
  if (gunTransform) {
    originalPosition = gunTransform->transform().localPosition();
    originalRotation = gunTransform->transform().localRotation();
  }
}

void AdsController::Update() {
  if (!gunTransform) return;
  Transform& g = gunTransform->transform();
  // The share of the remaining gap closed this frame: 0.02 s at speed 5 gives 0.1.
  const float k = Time::deltaTime() * recoverySpeed;
  g.SetLocalPosition(Vector3::Lerp(g.localPosition(), originalPosition, Mathf::Clamp01(k)));
  g.SetLocalRotation(Quaternion::Lerp(g.localRotation(), originalRotation, k));
}

void AdsController::ApplyKickback() {
  if (!gunTransform) return;
  Transform& g = gunTransform->transform();
  g.SetLocalPosition(g.localPosition() - g.forward() * kickbackDistance);
  const Vector3 e = g.localEulerAngles();
  g.SetLocalRotation(Quaternion::Euler({e.x - kickbackRotation, e.y, e.z}));
}
