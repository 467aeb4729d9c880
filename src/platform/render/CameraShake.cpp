#include "platform/render/CameraShake.h"

#include <stb/stb_perlin.h>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {
// Smooth noise in [-1, 1] per channel; channels sample apart so axes move independently.
float Noise(float t, int channel) {
  return Mathf::Clamp(stb_perlin_noise3(t, channel * 7.31f + 0.5f, 0.37f, 0, 0, 0) * 1.6f, -1.0f,
                      1.0f);
}
}  // namespace

void CameraShake::AddTrauma(float amount) {
  SetTrauma(trauma_ + amount);
}

void CameraShake::SetTrauma(float t) {
  trauma_ = Mathf::Clamp01(t);
}

void CameraShake::Awake() {
  if (!scene().GetSystem<Restorer>()) scene().AddSystem<Restorer>();
}

void CameraShake::OnDisable() {
  Remove();
}

void CameraShake::Remove() {
  if (!applied_) return;
  applied_ = false;
  Transform& t = transform();
  // Restore the exact pose when nobody moved the camera since; otherwise take
  // the offset back off whatever pose they set.
  if (t.localPosition() == shakenPosition_)
    t.SetLocalPosition(basePosition_);
  else
    t.SetLocalPosition(t.localPosition() - offset_);
  if (t.localRotation() == shakenRotation_)
    t.SetLocalRotation(baseRotation_);
  else
    t.SetLocalRotation(t.localRotation() * Quaternion::Inverse(turn_));
}

void CameraShake::LateUpdate() {
  Remove();
  const float dt = Time::unscaledDeltaTime();
  trauma_ = Mathf::Clamp01(trauma_ - decayPerSecond * dt);
  if (trauma_ <= 0) return;
  noiseTime_ += dt * frequency;
  const float shake = trauma_ * trauma_;
  offset_ = Vector3{Noise(noiseTime_, 0), Noise(noiseTime_, 1), Noise(noiseTime_, 2)} *
            (maxOffset * shake);
  turn_ = Quaternion::Euler(Noise(noiseTime_, 3) * maxAngle * shake,
                            Noise(noiseTime_, 4) * maxAngle * shake,
                            Noise(noiseTime_, 5) * maxAngle * shake);
  Transform& t = transform();
  basePosition_ = t.localPosition();
  baseRotation_ = t.localRotation();
  // The offset is along the camera's own axes, so a shake reads the same from any view.
  t.SetLocalPosition(basePosition_ + baseRotation_ * offset_);
  t.SetLocalRotation(baseRotation_ * turn_);
  offset_ = baseRotation_ * offset_;
  shakenPosition_ = t.localPosition();
  shakenRotation_ = t.localRotation();
  applied_ = true;
  if (auto* restorer = scene().GetSystem<Restorer>()) restorer->shaken.emplace_back(this);
}

void CameraShake::Restorer::BeginFrame() {
  for (auto& ref : shaken)
    if (CameraShake* s = ref.get()) s->Remove();
  shaken.clear();
}
