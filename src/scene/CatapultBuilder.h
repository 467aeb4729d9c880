#pragma once
#include <vector>

#include "platform/math/Vector3.h"

class CatapultController;
class GameManager;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

// The catapult ahead of the board: a wheeled base, the bucket arm with its 25 seats and the
// point over its back rim, the invisible ball the flight camera chases, the lever that the
// "Active" animation throws when the bucket is full, and the aiming circle with its dot, the
// mark of the last aim and the first level's hint.
class CatapultBuilder {
 public:
  struct Built {
    CatapultController* controller = nullptr;
    Transform* bucket = nullptr;     // the arm that turns, tilts and swings
    Transform* bucketTop = nullptr;  // over the back rim
    Rigidbody* ball = nullptr;
    std::vector<GameObject*> seats;  // seat k is the seat of waiting place k
  };

  // The arm turns about this point (world); the arm rests lying back towards the board.
  static constexpr Vector3 kPivot{0, 2.6f, 16};
  static constexpr float kArmLength = 4.4f;
  static constexpr int kSeatRows = 5;
  static constexpr float kSeatSpacing = 0.92f;

  // `aimingParent` is the match interface the aiming circle sits in.
  static Built Build(Scene& scene, GameManager& gameManager, Transform& aimingParent);
};
