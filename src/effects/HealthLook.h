#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class Camera;
class Canvas;
class Image;
class Material;
class MeshRenderer;
class Scene;

// The bars one side shows at once. Over a melee of hundreds every enemy just hit has a bar, and
// side by side they run together into one red band that tells nothing; so a side shows only the
// bars of its figures nearest the camera, those of the fight in front. A frame counts the bars
// that would show and the next shows the nearest `kMostShown` of them: a campaign battle rarely
// has that many at once and shows all of them.
class BarCrowd {
 public:
  static constexpr int kMostShown = 14;
  // A bar that would show, `depth` in front of the camera in `frame`: whether it is among the
  // side's nearest. A bar counts once a frame (`counted` is its own stamp).
  bool Admit(const Scene* scene, int frame, float depth, int& counted);
  // The side's crowds: 0 the enemies', 1 the player's.
  static BarCrowd& Of(int side);

 private:
  void Roll(const Scene* scene, int frame);
  std::array<float, kMostShown> nearest_{};  // a max-heap of this frame's nearest depths
  int count_ = 0;
  float cutoff_ = 0;  // the farthest shown, from the last frame's count
  int frame_ = -1;
  const Scene* scene_ = nullptr;
};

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
  // Whose bar this is, for the crowd it counts in: 0 an enemy's, 1 one of the player's.
  int barSide = 0;

  // Shows or hides a bar that has been shown (its object active) by the rule above, for a
  // health `fraction` of full at game time `now`, and turns it a step of `dt` to the camera.
  // True once the bar is hidden and only a new hit can show it again (the time after the last
  // one has run out, or the figure is dead or whole): its owner need not call again until then.
  bool UpdateBar(float dt, float fraction, float now);
  // The bar's width in the game camera's pixels; large when there is no camera to judge by.
  float BarPixels() const;
  // How far in front of the game camera the bar is, along its view; 0 without a camera.
  float BarDepth() const;

  // Turns the bar a step of `dt` towards the camera; nothing without a bar or a camera.
  void TurnBar(float dt) const;
  // Faces the bar to the camera at once (a bar that was hidden until now).
  void FaceCamera() const;
  // Draws every part of the figure with `m`.
  void SetMaterial(const std::shared_ptr<Material>& m) const;

 private:
  Ref<Canvas> barCanvas_;
  float PixelsAt(float depth) const;
  float barWidth_ = 0;   // world units
  int crowdFrame_ = -1;  // the last frame the bar counted in its side's crowd
};
