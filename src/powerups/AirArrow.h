#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

class AdsController;
class Camera;
class GameManager;
class RectTransform;
class Text;

// The player gun: bought with coins for ten seconds of shooting at the battlefield. A
// crosshair follows the pointer; while the pointer is held the gun fires one pooled shot every
// shootTime towards the world point under it, each carrying the upgraded damage of its card
// type and knocking the camera a little. The shots are made once, one per frame, and reused.
class AirArrow : public Component {
 public:
  static constexpr float kOnTime = 10;
  static constexpr float kAimDistance = 100;
  static constexpr float kSkyDistance = 1000;
  static constexpr float kShake = 0.2f;

  int forceType = 3;
  int bulletIndex = 0;
  int totalBullets = 60;
  float shootTime = 0.15f;
  float shootDelta = 0;
  float remainTime = kOnTime;
  float theDamage = 0;
  std::vector<Ref<GameObject>> bullets;
  Template theObject;
  Ref<Camera> cameraMain;
  Ref<GameManager> gameManager;
  Ref<RectTransform> crosshairRect;
  Ref<Text> remainTimeText;
  uint32_t shootMask = 0;
  Ref<AdsController> adsController;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void Shoot();
  // Where the pointer aims: the first thing on shootMask under it, or far along its ray.
  static Vector3 AimPoint(const Camera& camera, Vector2 pointer, uint32_t mask);
  // Builds the whole pool at once, so a wave that buys this never builds it mid-fight; the
  // routine then finds nothing left to build.
  void FillPool();

 private:
  Routine CreateObjects();
};
