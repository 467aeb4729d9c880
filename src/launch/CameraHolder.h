#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class CatapultController;
class GameManager;
class Rigidbody;

// The match camera rig. Per wave it goes board view -> bucket view (riding on the bucket
// while the player aims) -> flight view (chasing the ball up to a gate) -> a short sink ->
// battle view over the soldiers, and back to the board when the wave's last soldier dies.
class CameraHolder : public Component {
 public:
  float moveSpeed1 = 5;
  float moveSpeed2 = 5;
  float rotSpeed1 = 5;
  float rotSpeed2 = 5;
  float followDelta = 0;
  bool follow = false;
  bool reachedTheGate = false;
  bool followSoldiers = false;
  Ref<Transform> cameraGatePos;
  Ref<Rigidbody> theBall;
  Vector3 offsetUpward{0, -5, -10};
  Vector3 offsetDownward{0, 8, -10};
  Vector3 landOffset;
  Vector3 gatePos;
  Ref<GameManager> gameManager;
  Ref<CatapultController> catapultController;
  Vector3 currentOffset;
  Ref<Transform> bucketView;
  Ref<Transform> puzzleView;
  Ref<Transform> bucket;

  static constexpr float kBucketViewTime = 1.0f;
  static constexpr float kPuzzleViewWait = 2.0f;
  static constexpr float kPuzzleViewTime = 0.8f;
  // Seconds of sinking after the gate before the battle view takes over.
  static constexpr float kSinkTime = 2.0f;
  static constexpr float kSinkDepth = 5.0f;
  static constexpr float kChaseDistance = 10.0f;
  static constexpr float kBattlePitch = 40.0f;

  void FixedUpdate() override;

  Routine GoToBucketView();
  Routine GoToPuzzleView();
  void FollowSoldiers();
};
