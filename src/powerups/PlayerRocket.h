#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

class Camera;
class GameManager;
class Text;

// The rocket barrage: for ten seconds after it is switched on, the battery fires pooled
// rockets straight along its own facing, one every shootTime while firing is requested, and
// shakes the camera at every launch. The rockets are made once, one per frame, and reused.
class PlayerRocket : public Component {
 public:
  static constexpr float kOnTime = 10;
  static constexpr float kShake = 0.2f;

  int bulletIndex = 0;
  int totalBullets = 60;
  float damage = 0;
  float shootTime = 0.3f;
  float shootDelta = 0;
  float remainTime = kOnTime;
  bool isShooting = false;
  std::vector<Ref<GameObject>> bullets;
  Template theObject;
  Ref<Camera> cameraMain;
  Ref<GameManager> gameManager;
  Ref<Text> remainTimeText;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void ShootingState(bool state);
  void Shoot();
  Routine CreateObjects();
  // Builds the whole pool at once, so a wave that buys this never builds it mid-fight; the
  // routine then finds nothing left to build.
  void FillPool();
};
