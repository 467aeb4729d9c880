/*
 * Decides frame by frame whether a figure's health bar is drawn, and turns it to the camera.
 * UpdateBar first tests health, time since the last hit and size on screen; a bar that passes goes
 * to the BarCrowd shared by its side, which admits it by depth. The crowd starts a new count by
 * itself at the first Admit of a new frame or scene.
 */
#include "effects/HealthLook.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

BarCrowd& BarCrowd::Of(int side) {
  static BarCrowd crowds[2];
  return crowds[side == 1 ? 1 : 0];
}

void BarCrowd::Roll(const Scene* scene, int frame) {
  // A new frame: the last one's count sets how far bars show in this one. A new scene starts
  // with nothing counted, and shows every bar for its first frame.
  const bool full = scene == scene_ && frame == frame_ + 1 && count_ == kMostShown;
  // The heap's front is the farthest of the 14 depths kept, so it becomes this frame's limit;
  // fewer bars, or a skipped frame, leave no limit.
  cutoff_ = full ? nearest_[0] : std::numeric_limits<float>::infinity();
  count_ = 0;
  frame_ = frame;
  scene_ = scene;
}

bool BarCrowd::Admit(const Scene* scene, int frame, float depth, int& counted) {
  if (frame != frame_ || scene != scene_) Roll(scene, frame);
  if (counted != frame) {
    counted = frame;
    // Less-than puts the largest depth at the front, the one a nearer bar must replace.
    auto farther = [](float a, float b) { return a < b; };
    if (count_ < kMostShown) {
      nearest_[count_++] = depth;
      std::push_heap(nearest_.begin(), nearest_.begin() + count_, farther);
    } else if (depth < nearest_[0]) {
      std::pop_heap(nearest_.begin(), nearest_.end(), farther);
      nearest_[kMostShown - 1] = depth;
      std::push_heap(nearest_.begin(), nearest_.end(), farther);
    }
  }
  // Judged by the last frame's limit, the answer does not hang on the order in which bars ask; as
  // depths change, more or fewer than 14 may pass.
  return depth <= cutoff_;
}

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

float HealthLook::BarDepth() const {
  if (!healthCanvas || !gameCamera) return 0;
  const Transform& ct = gameCamera->transform();
  return Vector3::Dot(healthCanvas->transform().position() - ct.position(), ct.forward());
}

float HealthLook::BarPixels() const {
  return PixelsAt(BarDepth());
}

float HealthLook::PixelsAt(float depth) const {
  if (!healthCanvas || !gameCamera) return 1e9f;
  const Camera& cam = *gameCamera;
  if (cam.orthographic)
    return barWidth_ * cam.pixelRect().height * 0.5f / std::max(cam.orthographicSize, 1e-6f);
  // Zero pixels fails the size test, so a bar at or behind the near plane is hidden.
  if (depth <= cam.nearClipPlane) return 0;
  const float halfView = std::tan(cam.fieldOfView * Mathf::kDeg2Rad * 0.5f);
  // A bar 1 unit wide at depth 20, with 60 degrees and 1920 pixels of height, gives 960 / (0.577 *
  // 20), about 83 pixels.
  return barWidth_ * cam.pixelRect().height * 0.5f / (halfView * depth);
}

bool HealthLook::UpdateBar(float dt, float fraction, float now) {
  if (!healthCanvas) return true;
  // The width is measured along with finding the canvas; once that is found, later changes of size
  // or scale are not picked up.
  if (!barCanvas_) {
    barCanvas_ = healthCanvas->GetComponent<Canvas>();
    barWidth_ =
        RectTransform::Of(*healthCanvas).sizeDelta().x * healthCanvas->transform().lossyScale().x;
  }
  const float sinceHit = now - lastHitTime;
  // Whether the bar may tell something until the next hit, wherever the camera goes.
  const bool mayTell =
      fraction > 0 && fraction < 1 && (sinceHit <= kBarShowSeconds || fraction <= kBarLowFraction);
  const float depth = BarDepth();
  bool show = mayTell && BarTellsSomething(fraction, sinceHit, PixelsAt(depth));
  // Only bars that pass their own test are counted, so hidden healthy figures take no place in the
  // crowd.
  if (show)
    show =
        BarCrowd::Of(barSide).Admit(&healthCanvas->scene(), Time::frameCount(), depth, crowdFrame_);
  const bool shown = !barCanvas_ || barCanvas_->enabled();
  if (barCanvas_ && shown != show) barCanvas_->SetEnabled(show);
  // A bar that comes back faces the camera at once; a shown one turns smoothly.
  if (show && !shown)
    FaceCamera();
  else if (show)
    TurnBar(dt);
  // Not `!show`: a bar hidden for its size or by the crowd can return as the camera moves, so its
  // owner must keep calling.
  return !mayTell;
}
