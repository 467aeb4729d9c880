#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// Trauma-driven shake for the main camera. Hits add trauma (clamped to [0, 1]);
// it decays at `decayPerSecond`, and the shake grows with trauma squared, so
// small knocks stay subtle while big ones punch. The offset is laid onto the
// transform's local pose after all per-frame work and taken off again at the
// start of the next frame, so camera rigs never see it and it can never drift.
class CameraShake : public Component {
 public:
  float maxOffset = 0.35f;  // units at full trauma
  float maxAngle = 2.5f;    // degrees at full trauma (pitch, yaw, roll)
  float frequency = 22.0f;  // noise speed
  float decayPerSecond = 1.2f;

  void AddTrauma(float amount);
  float trauma() const { return trauma_; }
  void SetTrauma(float t);
  // The offset currently laid onto the transform (zero outside drawing time).
  Vector3 currentOffset() const { return applied_ ? offset_ : Vector3{}; }

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Removes every shake at the start of a frame, before anything else runs.
  class Restorer : public SceneSystem {
   public:
    void BeginFrame() override;
    std::vector<Ref<CameraShake>> shaken;
  };

 private:
  void Remove();

  float trauma_ = 0;
  float noiseTime_ = 0;
  bool applied_ = false;
  Vector3 offset_;
  Quaternion turn_;
  Vector3 basePosition_, shakenPosition_;
  Quaternion baseRotation_, shakenRotation_;
};
