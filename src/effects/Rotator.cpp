/*
 * Scales each turn by frame time; the defaults make a full circle in 36 seconds.
 */
#include "effects/Rotator.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void Rotator::Update() {
  if (stopRotating) return;
  transform().Rotate(targetAxis * (Time::deltaTime() * rotationSpeed));
}
