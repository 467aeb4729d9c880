#pragma once
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Camera;
class Canvas;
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
  // A bar tells something while its figure is hurt and alive, only as long as it is big enough
  // on screen to read (a far one is a sliver over a crowd), and only while the fight is about
  // it: for a while after a hit, or for good once the health runs low.
  static constexpr float kBarMinPixels = 24.0f;   // the bar's width on screen
  static constexpr float kBarShowSeconds = 4.0f;  // after the last hit
  static constexpr float kBarLowFraction = 0.35f;
  static bool BarTellsSomething(float fraction, float secondsSinceHit, float barPixels);

  // When the last hit landed, in game time (HealthControllers set it).
  float lastHitTime = -1e9f;

  // Shows or hides a bar that has been shown (its object active) by the rule above, for a
  // health `fraction` of full at game time `now`, and turns it a step of `dt` to the camera.
  void UpdateBar(float dt, float fraction, float now);
  // The bar's width in the game camera's pixels; large when there is no camera to judge by.
  float BarPixels() const;

  // Turns the bar a step of `dt` towards the camera; nothing without a bar or a camera.
  void TurnBar(float dt) const;
  // Faces the bar to the camera at once (a bar that was hidden until now).
  void FaceCamera() const;
  // Draws every part of the figure with `m`.
  void SetMaterial(const std::shared_ptr<Material>& m) const;

 private:
  Ref<Canvas> barCanvas_;
  float barWidth_ = 0;  // world units
};
