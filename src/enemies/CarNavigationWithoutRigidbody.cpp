/*
 * Moves a car by writing its transform directly: a step along its own forward axis with a turn
 * toward the target, then turns from obstacle rays, then height and tilt from the ground below.
 * Ground following runs last so that it corrects the pose the earlier stages left. Without a
 * target the car stops driving but still reacts to obstacles and ground.
 */
#include "enemies/CarNavigationWithoutRigidbody.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"

void CarNavigationWithoutRigidbody::Update() {
  Navigate();
  Avoid();
  FollowGround();
}

void CarNavigationWithoutRigidbody::Navigate() {
  if (!target) return;
  const float dt = Time::deltaTime();
  const Vector3 d = (target->position() - transform().position()).normalized();
  transform().SetPosition(transform().position() + transform().forward() * (moveSpeed * dt));
  const Vector3 flat(d.x, 0, d.z);
  if (flat.sqrMagnitude() < 1e-10f) return;
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(flat),
                                            std::clamp(dt * turnSpeed, 0.0f, 1.0f)));
}

void CarNavigationWithoutRigidbody::Steer(Vector3 hitNormal) {
  Vector3 a = Vector3::Cross(hitNormal, Vector3::up());
  // A normal pointing straight up or down yields no axis; zero then leaves the rotation unchanged.
  a = a.magnitude() < 1e-5f ? Vector3::zero() : a.normalized();
  const Vector3 e = a * (avoidStrength * Time::deltaTime());
  // In world space: the turn is applied before the current rotation.
  transform().SetRotation(Quaternion::Euler(e) * transform().rotation());
}

void CarNavigationWithoutRigidbody::Avoid() {
  const Vector3 forward = transform().forward();
  const Vector3 position = transform().position();
  RaycastHit hit;
  if (Physics::Raycast(position, forward, obstacleAvoidanceDistance, obstacleLayer, hit))
    Steer(hit.normal);
  const Vector3 right = transform().right();
  // The second ray is cast only if the first misses, so hit belongs to the ray that struck and the
  // sides add at most one turn.
  if (Physics::Raycast(position - right, forward, obstacleAvoidanceDistance, obstacleLayer, hit) ||
      Physics::Raycast(position + right, forward, obstacleAvoidanceDistance, obstacleLayer, hit))
    Steer(hit.normal);
}

void CarNavigationWithoutRigidbody::FollowGround() {
  RaycastHit hit;
  if (!Physics::Raycast(transform().position() + Vector3::up(), Vector3::down(), Physics::kInfinity,
                        Physics::kAllLayers, hit))
    return;
  Vector3 p = transform().position();
  p.y = hit.point.y + kRideHeight;
  transform().SetPosition(p);
  const Quaternion tilt =
      Quaternion::FromToRotation(transform().up(), hit.normal) * transform().rotation();
  // Height snaps at once but tilt eases: at turnSpeed 2, a 0.02 s frame covers 4 percent of the
  // remaining angle.
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), tilt,
                                            std::clamp(turnSpeed * Time::deltaTime(), 0.0f, 1.0f)));
}
