/*
 * Turns a health bar towards the camera, gradually or at once, and swaps the material on a
 * figure's parts. It keeps no state of its own between calls.
 */
#include "effects/HealthLook.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

// At a dt of 0.02 the factor is 0.2, so the bar covers a fifth of the remaining turn.
void HealthLook::TurnBar(float dt) const {
  if (!healthCanvas || !gameCamera) return;
  Transform& bar = healthCanvas->transform();
  const Vector3 toCamera = (gameCamera->transform().position() - bar.position()).normalized();
  bar.SetRotation(
      Quaternion::Slerp(bar.rotation(), Quaternion::LookRotation(toCamera), dt * kBarTurnRate));
}

void HealthLook::FaceCamera() const {
  if (!healthCanvas || !gameCamera) return;
  Transform& bar = healthCanvas->transform();
  const Vector3 toCamera = (gameCamera->transform().position() - bar.position()).normalized();
  // A bar exactly at the camera has no direction to face and keeps its rotation.
  if (toCamera.sqrMagnitude() > 0) bar.SetRotation(Quaternion::LookRotation(toCamera));
}

void HealthLook::SetMaterial(const std::shared_ptr<Material>& m) const {
  for (const Ref<MeshRenderer>& r : renderes)
    if (r) r->SetMaterial(m);
}
