#include "effects/HealthLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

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
  if (toCamera.sqrMagnitude() > 0) bar.SetRotation(Quaternion::LookRotation(toCamera));
}

void HealthLook::SetMaterial(const std::shared_ptr<Material>& m) const {
  for (const Ref<MeshRenderer>& r : renderes)
    if (r) r->SetMaterial(m);
}

bool HealthLook::BarTellsSomething(float fraction, float secondsSinceHit, float barPixels) {
  if (fraction <= 0 || fraction >= 1) return false;  // dead, or a full bar
  if (barPixels < kBarMinPixels) return false;
  return secondsSinceHit <= kBarShowSeconds || fraction <= kBarLowFraction;
}

float HealthLook::BarPixels() const {
  if (!healthCanvas || !gameCamera) return 1e9f;
  const Camera& cam = *gameCamera;
  const Transform& ct = cam.transform();
  const Vector3 at = healthCanvas->transform().position();
  if (cam.orthographic)
    return barWidth_ * cam.pixelRect().height * 0.5f / std::max(cam.orthographicSize, 1e-6f);
  const float depth = Vector3::Dot(at - ct.position(), ct.forward());
  if (depth <= cam.nearClipPlane) return 0;
  const float halfView = std::tan(cam.fieldOfView * Mathf::kDeg2Rad * 0.5f);
  return barWidth_ * cam.pixelRect().height * 0.5f / (halfView * depth);
}

void HealthLook::UpdateBar(float dt, float fraction, float now) {
  if (!healthCanvas) return;
  if (!barCanvas_) {
    barCanvas_ = healthCanvas->GetComponent<Canvas>();
    barWidth_ =
        RectTransform::Of(*healthCanvas).sizeDelta().x * healthCanvas->transform().lossyScale().x;
  }
  const bool show = BarTellsSomething(fraction, now - lastHitTime, BarPixels());
  const bool shown = !barCanvas_ || barCanvas_->enabled();
  if (barCanvas_ && shown != show) barCanvas_->SetEnabled(show);
  // A bar that comes back faces the camera at once; a shown one turns smoothly.
  if (show && !shown)
    FaceCamera();
  else if (show)
    TurnBar(dt);
}
