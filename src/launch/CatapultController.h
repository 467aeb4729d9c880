#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioClip;
class AudioSource;
class CameraHolder;
class GameManager;
class RectTransform;
class Rigidbody;

// The catapult: dragging aims the bucket (sideways turns it, up and down tilts it and sets
// the strength), releasing swings the arm, and near the end of the swing every seated
// soldier and the ball get the same launch impulse.
class CatapultController : public Component {
 public:
  bool threw = true;
  Ref<Transform> bucketT;
  Ref<Rigidbody> theBall;
  Ref<CameraHolder> cameraHolder;
  Ref<Animator> thsiAniamtor;
  Ref<GameManager> gameManager;
  float verticalAngleDeg = 45;
  float forceMagnitude = 10;
  float yForceFactor = 1;
  float rotationSpeed = 5;
  float mouseX = 0;
  float mouseY = 0;
  Vector3 lastMousePosition;
  float xMax = 1000;
  float xMin = -1000;
  float yMax = 1000;
  float yMin = -1000;
  Ref<GameObject> aimingCircle;
  Ref<GameObject> aimingText;
  Ref<RectTransform> aimingPoint;
  Ref<RectTransform> aimingPointTrans;
  float circleRadius = 140;
  // The arm creaks as the player draws it, thumps as it swings, and the load whooshes away.
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> creakSound;
  std::shared_ptr<const AudioClip> thumpSound;
  std::shared_ptr<const AudioClip> whooshSound;

  // The arm swings to this angle about its forward axis.
  static constexpr float kSwingAngle = 65.0f;
  // The load leaves when the arm is first this close to the end of its swing...
  static constexpr float kReleaseAngle = 20.0f;
  // ...and the swing ends this close to it.
  static constexpr float kSwingDoneAngle = 5.0f;
  static constexpr float kSwingRate = 10.0f;
  static constexpr float kDotRate = 5.0f;
  static constexpr float kFollowDelay = 0.05f;

  void Start() override;
  void Update() override;

  void Aiming();
  void AimingCircle();
  void AimingCircleState(bool state);
  void LaunchBtn();
  void ThrowProcess();
  void ResetBucket();

  // The launch direction for the arm's current yaw: world +z at yaw 0, +x at yaw 90.
  Vector3 LaunchDirection() const;

 private:
  Routine BucketProcess();
  Routine ThrowProcessIE();
};
