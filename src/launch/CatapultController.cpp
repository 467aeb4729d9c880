/*
 * Carries a launch from drag to flight. While threw is false, Update runs the aim each frame;
 * letting go of the button starts a chain that frees the camera, swings the arm in one coroutine
 * and pushes the load in another. The aim values mouseX and mouseY link the stages: they turn the
 * arm and place the dot on the circle, and mouseY still sets the strength once the arm has swung.
 */
#include "launch/CatapultController.h"

#include <cmath>

#include "army/SoldierController.h"
#include "launch/CameraHolder.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/RectTransform.h"

void CatapultController::Start() {
  // The arm counts as already thrown, so drags do nothing until threw is cleared from outside this
  // class.
  threw = true;
}

void CatapultController::Update() {
  if (!threw) Aiming();
}

void CatapultController::Aiming() {
  const float dt = Time::deltaTime();
  const Vector3 pointer = Vector3(Input::mousePosition());
  if (Input::GetMouseButtonDown(0)) {
    // The drag is measured from here, so its first movement is zero and not a jump from where the
    // last drag ended.
    lastMousePosition = pointer;
    if (audioSource && creakSound) audioSource->PlayOneShot(creakSound);
  }
  if (Input::GetMouseButton(0)) {
    const Vector3 d = pointer - lastMousePosition;
    mouseX = Mathf::Clamp(mouseX + d.x * rotationSpeed * dt, xMin, xMax);
    mouseY = Mathf::Clamp(mouseY + d.y * rotationSpeed * dt, yMin, yMax);
    lastMousePosition = pointer;
  }
  if (Input::GetMouseButtonUp(0)) LaunchBtn();
  // The arm eases after the aim, closing a tenth of the gap in a 0.02 s frame at speed 5. A higher
  // mouseY tilts it away from the swing's end: 25 puts it at -25 degrees, 90 short of kSwingAngle.
  if (bucketT)
    bucketT->SetLocalRotation(Quaternion::Slerp(
        bucketT->localRotation(), Quaternion::Euler(0, mouseX, -mouseY), dt * rotationSpeed));
  AimingCircle();
}

void CatapultController::AimingCircle() {
  // A range of zero width would divide by zero, so its share is taken as 0.
  const float u = xMax == xMin ? 0.0f : Mathf::Clamp01((mouseX - xMin) / (xMax - xMin));
  const float v = yMax == yMin ? 0.0f : Mathf::Clamp01((mouseY - yMin) / (yMax - yMin));
  // With the default limits and radius, mouseX 500 gives u 0.75 and p.x 0.5, which is 70 units
  // right of the centre.
  Vector2 p(2 * u - 1, 2 * v - 1);
  // The square aim range maps into the round circle.
  if (p.magnitude() > 1) p = p.normalized();
  if (aimingPoint)
    aimingPoint->SetAnchoredPosition(Vector2::Lerp(aimingPoint->anchoredPosition(),
                                                   p * circleRadius,
                                                   Mathf::Clamp01(Time::deltaTime() * kDotRate)));
}

// Showing the circle starts a fresh aim in the middle of the tilt range. Hiding it leaves mouseY
// alone, because the throw reads it later.
void CatapultController::AimingCircleState(bool state) {
  if (aimingCircle) aimingCircle->SetActive(state);
  const bool firstLevel = gameManager && gameManager->currentLevel == 1;
  if (firstLevel && aimingText) aimingText->SetActive(state);
  if (state) {
    mouseX = 0;
    mouseY = (yMin + yMax) * 0.5f;
    return;
  }
  // A mark of this launch's aim stays on screen for the next one.
  if (aimingPointTrans) {
    if (aimingPoint) aimingPointTrans->SetAnchoredPosition(aimingPoint->anchoredPosition());
    aimingPointTrans->gameObject().SetActive(true);
  }
}

void CatapultController::LaunchBtn() {
  // From the next frame on Aiming no longer pulls the arm back, so the swing alone turns it.
  threw = true;
  // The camera rode on the bucket while aiming; it must not swing with the arm.
  if (cameraHolder) cameraHolder->transform().SetParent(nullptr, true);
  StartCoroutine(BucketProcess());
  AimingCircleState(false);
}

Routine CatapultController::BucketProcess() {
  if (!bucketT) co_return;
  // Only the yaw of the aim survives into the swing's target.
  const Vector3 q = bucketT->localEulerAngles();
  bool released = false;
  const Quaternion target = Quaternion::Euler(0, q.y, kSwingAngle);
  while (bucketT) {
    if (Quaternion::Angle(bucketT->localRotation(), target) <= kSwingDoneAngle) co_return;
    bucketT->SetLocalRotation(
        Quaternion::Slerp(bucketT->localRotation(), target, Time::deltaTime() * kSwingRate));
    // Tested after the step, so a long frame that jumps from beyond 20 degrees to within 5 still
    // releases before the next pass ends the swing. At 0.02 s a frame, a 90 degree swing releases
    // on its seventh step, at about 18.9 degrees.
    if (!released && Quaternion::Angle(bucketT->localRotation(), target) < kReleaseAngle) {
      released = true;
      ThrowProcess();
    }
    co_await NextFrame{};
  }
}

void CatapultController::ThrowProcess() {
  Haptics::Buzz(Haptics::Moment::Launch);
  if (audioSource) {
    if (thumpSound) audioSource->PlayOneShot(thumpSound);
    if (whooshSound) audioSource->PlayOneShot(whooshSound);
  }
  StartCoroutine(ThrowProcessIE());
}

// The result has length 1 and its elevation is fixed: dragging up or down changes the strength,
// not this angle. At 45 degrees of elevation and a yaw of 30 it is about (0.35, 0.71, 0.61).
Vector3 CatapultController::LaunchDirection() const {
  const float e = verticalAngleDeg * Mathf::kDeg2Rad;
  const float a = (bucketT ? bucketT->localEulerAngles().y : 0.0f) * Mathf::kDeg2Rad;
  return Vector3(Mathf::Cos(e) * Mathf::Sin(a), Mathf::Sin(e), Mathf::Cos(e) * Mathf::Cos(a));
}

// SquadUp has to come first: it appends the squads to currentSoldiers, which both loops below
// walk.
Routine CatapultController::ThrowProcessIE() {
  // In the horde each soldier in the bucket flies with its squad.
  if (gameManager) gameManager->SquadUp();
  if (gameManager)
    for (const Ref<GameObject>& s : gameManager->currentSoldiers)
      if (s)
        if (auto* soldier = s->GetComponent<SoldierController>()) soldier->Throw();
  const Vector3 dir = LaunchDirection();
  const float m = forceMagnitude + mouseY * yForceFactor;
  // Every soldier gets the same push, whatever its mass: the templates decide how far it goes.
  if (gameManager)
    for (const Ref<GameObject>& s : gameManager->currentSoldiers)
      if (s)
        if (auto* soldier = s->GetComponent<SoldierController>(); soldier && soldier->rb)
          soldier->rb->AddForce(dir * m, ForceMode::Impulse);
  if (theBall) {
    theBall->transform().SetParent(nullptr, true);
    // A kinematic body ignores forces, so this must precede the push.
    theBall->isKinematic = false;
    theBall->AddForce(dir * m, ForceMode::Impulse);
  }
  co_await Seconds{kFollowDelay};
  if (cameraHolder) cameraHolder->follow = true;
}

void CatapultController::ResetBucket() {
  if (bucketT) bucketT->SetLocalRotation(Quaternion::identity());
}
