/*
 * Chases whichever end is current with SmoothDamp, keeping velocity between frames so that a turn
 * stays smooth.
 */
#include "match/HandTut.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void HandTut::Start() {
  startPos = transform().position();
}

void HandTut::Update() {
  if (goingToTarget && !target) return;
  const Vector3 goal = goingToTarget ? target->transform().position() : startPos;
  const float smoothTime = goingToTarget ? smoothTimeToTarget : smoothTimeBack;
  const Vector3 p =
      Vector3::SmoothDamp(transform().position(), goal, velocity, smoothTime, Time::deltaTime());
  transform().SetPosition(p);
  // Smoothing only creeps up on its goal, so coming within 0.2 units counts as arrival.
  if (Vector3::Distance(p, goal) < 0.2f) goingToTarget = !goingToTarget;
}
