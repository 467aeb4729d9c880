#pragma once
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Camera;
class Image;
class Material;
class MeshRenderer;

// How a health shows on its figure, the same for soldiers and enemies: a bar over the head
// that turns to the camera, and the figure's parts drawn normal, flashed white by a hit, or
// dead. Each health controller holds one (as a base, so builders and tests keep writing
// `health.whiteMat`) and decides itself when to flash and when to show the bar.
struct HealthLook {
  Ref<GameObject> healthCanvas;
  Ref<Image> healthLine;
  Ref<Camera> gameCamera;
  std::vector<Ref<MeshRenderer>> renderes;
  std::shared_ptr<Material> normalMat;
  std::shared_ptr<Material> whiteMat;
  std::shared_ptr<Material> deadMat;

  // How long a hit shows white, and how fast (per second, as a slerp factor) the bar turns.
  static constexpr float kFlashTime = 0.2f;
  static constexpr float kBarTurnRate = 10.0f;

  // Turns the bar a step of `dt` towards the camera; nothing without a bar or a camera.
  void TurnBar(float dt) const;
  // Faces the bar to the camera at once (a bar that was hidden until now).
  void FaceCamera() const;
  // Draws every part of the figure with `m`.
  void SetMaterial(const std::shared_ptr<Material>& m) const;
};
