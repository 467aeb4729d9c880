#pragma once
#include "platform/math/Vector3.h"

class Camera;
class CameraHolder;
class CatapultController;
class GameManager;
class Rigidbody;
class Scene;
class Transform;

// The match camera's rig and the minimap. The rig (the main camera's parent) gets its views:
// the board view it comes back to after a wave, the bucket view behind the catapult, the gate
// that ends the flight view and the battle view's offset; the camera places the rig at the
// level design's own start pose. The minimap looks straight down from a corner of the screen.
class CameraRigBuilder {
 public:
  struct Parts {
    Camera* mainCamera = nullptr;     // its parent is the rig
    Transform* startPoses = nullptr;  // child n - 1: the rig's start pose for design n
    Vector3 boardPosition;            // the board view
    Vector3 boardEuler;
    CatapultController* catapult = nullptr;
    Transform* bucket = nullptr;
    Rigidbody* ball = nullptr;
  };

  // Behind and above the cup, looking down the battlefield.
  static constexpr Vector3 kBucketViewPosition{0, 9.0f, 1.5f};
  static constexpr Vector3 kBucketViewEuler{18, 0, 0};
  // The flight view ends where the rig passes this z. A rig chases about twenty units behind
  // the ball, so even the shortest throw takes it over the gate.
  static constexpr float kGateZ = 24.0f;
  // Over the soldiers, looking down at the battle view's 40 degrees.
  static constexpr Vector3 kLandOffset{0, 12.0f, -11.0f};
  // The minimap, in interface units under the top-right buttons, and its half height in world
  // units.
  static constexpr float kMinimapSize = 300;
  static constexpr float kMinimapTop = 175;
  static constexpr float kMinimapMargin = 20;
  static constexpr float kMinimapHeight = 60;
  static constexpr float kMinimapHalfView = 18;
  static constexpr int kMinimapDepth = 1;
  static constexpr float kMinimapLookAhead = 20;

  static CameraHolder& Build(Scene& scene, GameManager& gameManager, const Parts& parts);
  // The overhead camera over `target`, drawn over the match camera and under the menu camera.
  static Camera& BuildMinimap(Scene& scene, Transform& target, Transform* frameParent);
};
