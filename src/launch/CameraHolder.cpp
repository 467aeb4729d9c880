/*
 * Moves the camera rig through the phases of a throw. While follow is set, FixedUpdate chases
 * theBall until the rig passes the gate, sinks below that point for a while, then hovers over the
 * soldiers; reachedTheGate and followSoldiers mark the phase. The two coroutines glide the rig to
 * fixed views, and GoToPuzzleView also resets the phases for the next throw.
 */
#include "launch/CameraHolder.h"

#include "launch/CameraTarget.h"
#include "launch/CatapultController.h"
#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

void CameraHolder::FixedUpdate() {
  if (!gameManager || !gameManager->gameIsRunning || !follow) return;
  const float dt = Time::deltaTime();
  Transform& rig = transform();
  if (!reachedTheGate) {
    if (!theBall) return;
    const Transform& target = theBall->transform();
    const Vector3 toTarget = target.position() - rig.position();
    if (theBall->velocity().y >= 0) {
      // Rising: below and behind, turning to keep the ball in view.
      currentOffset = offsetUpward;
      rig.SetRotation(
          Quaternion::Slerp(rig.rotation(), Quaternion::LookRotation(toTarget), dt * rotSpeed2));
    } else {
      // Falling: above and behind, locked on.
      currentOffset = offsetDownward;
      rig.SetRotation(Quaternion::LookRotation(toTarget));
    }
    const Vector3 f = target.forward().normalized();
    const Vector3 t = target.position();
    // The ball's forward height is left out, so the camera's height over the ball comes from
    // currentOffset alone.
    const Vector3 chase(t.x - kChaseDistance * f.x + currentOffset.x, t.y + currentOffset.y,
                        t.z - kChaseDistance * f.z + currentOffset.z);
    rig.SetPosition(Vector3::Lerp(rig.position(), chase, Mathf::Clamp01(dt * moveSpeed1)));
    if (cameraGatePos && rig.position().z >= cameraGatePos->position().z) {
      reachedTheGate = true;
      if (auto* ball = theBall->GetComponent<CameraTarget>()) ball->BackToBucket();
      // Remembers where the rig crossed, as the sinking phase below takes its goal from this
      // point.
      gatePos = rig.position();
    }
    return;
  }
  if (!followSoldiers) {
    rig.SetPosition(Vector3::Lerp(rig.position(), gatePos - Vector3(0, kSinkDepth, 0),
                                  Mathf::Clamp01(dt * moveSpeed2)));
    // Stays above kSinkTime until GoToPuzzleView clears it, so when FollowSoldiers finds nobody, a
    // single sinking step passes before it is asked again.
    followDelta += dt;
    if (followDelta > kSinkTime) followSoldiers = true;
    return;
  }
  FollowSoldiers();
}

void CameraHolder::FollowSoldiers() {
  if (!gameManager) return;
  Vector3 sum;
  int count = 0;
  for (const Ref<GameObject>& s : gameManager->currentSoldiers)
    if (s) {
      sum += s->transform().position();
      ++count;
    }
  if (gameManager->currentSoldiers.empty() || count == 0) {
    // Nobody to watch: sink toward the gate point again until soldiers are back.
    followSoldiers = false;
    return;
  }
  const float dt = Time::deltaTime();
  // Only soldiers that still exist are counted, and the check above keeps the divisor from being
  // zero.
  const Vector3 average = sum / static_cast<float>(count);
  Transform& rig = transform();
  rig.SetPosition(
      Vector3::Lerp(rig.position(), average + landOffset, Mathf::Clamp01(dt * moveSpeed1 * 0.5f)));
  rig.SetRotation(
      Quaternion::Slerp(rig.rotation(), Quaternion::Euler(kBattlePitch, 0, 0), dt * rotSpeed1));
}

Routine CameraHolder::GoToBucketView() {
  Transform& rig = transform();
  const Vector3 startPos = rig.position();
  const Quaternion startRot = rig.rotation();
  float t = 0;
  while (t < kBucketViewTime) {
    t += Time::deltaTime();
    // The last pass clamps to 1, so the rig ends exactly on the view.
    const float k = Mathf::Clamp01(t / kBucketViewTime);
    if (bucketView) {
      rig.SetPosition(startPos + (bucketView->position() - startPos) * k);
      rig.SetRotation(Quaternion::Slerp(startRot, bucketView->rotation(), k));
    }
    co_await NextFrame{};
  }
  if (catapultController) {
    // The catapult is readied only after the glide has ended.
    catapultController->threw = false;
    catapultController->AimingCircleState(true);
  }
  // Rides on the bucket, so the view turns with the aim.
  if (bucket) rig.SetParent(bucket.get(), true);
}

Routine CameraHolder::GoToPuzzleView() {
  // Cleared first, so FixedUpdate stops pulling the rig while this coroutine moves it.
  follow = false;
  reachedTheGate = false;
  followSoldiers = false;
  followDelta = 0;
  Transform& rig = transform();
  const Vector3 startPos = rig.position();
  if (gameManager) gameManager->WaveIsDone();
  co_await Seconds{kPuzzleViewWait};
  float t = 0;
  while (t < kPuzzleViewTime) {
    t += Time::deltaTime();
    const float k = Mathf::Clamp01(t / kPuzzleViewTime);
    if (puzzleView) {
      rig.SetPosition(startPos + (puzzleView->position() - startPos) * k);
      // Turns from the current rotation, not from a stored start, so the turn runs ahead of the
      // move; both arrive when k is 1.
      rig.SetRotation(Quaternion::Slerp(rig.rotation(), puzzleView->rotation(), k));
    }
    co_await NextFrame{};
  }
}
