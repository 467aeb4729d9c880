#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/RaycastHit.h"

class GameManager;

// The match camera's level placement: at the start each level design puts the camera rig
// at its own pose over the board. The other fields are kept for the designers' camera tools.
class CamCam : public Component {
 public:
  Ref<GameManager> gameManager;
  Ref<Transform> cameraHolder;
  Ref<Transform> cameraStatesParent;
  Vector3 targetPosition;
  float targetLocalZ = 0;
  bool isMoving = true;
  bool following = false;
  bool playerGunIsOn = false;
  bool playerRocketIsOn = false;
  float sensitivity = 0.1f;
  float smoothSpeed = 0.1f;
  Vector3 lastMousePosition;
  RaycastHit hit;
  uint32_t layerMask1 = 0;
  Ref<GameObject> playerGun;
  Ref<GameObject> playerRocket;
  Bounds bounds;
  float zoomInLimit = 500;
  float zoomOutLimit = -500;
  float zoomSpeed = 100;
  float smoothTime = 0.2f;
  Vector3 velocity;
  float maxHeight = 200;
  float minHeight = 175;
  bool zoomInIsSet = false;
  bool zoomOutIsSet = false;

  void Awake() override;
  void Start() override;

  void MovingState(bool state);
};
