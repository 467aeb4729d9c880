/*
 * Swings the local pose on sine waves around the pose captured in Start. Each offset is added to
 * that base rather than to the current pose, so nothing drifts.
 */
#include "effects/OJig.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void OJig::Start() {
  basePosition = transform().localPosition();
  baseRotation = transform().localRotation();
  baseScale = transform().localScale();
}

void OJig::Update() {
  const float dt = Time::deltaTime();
  // Frequencies are radians per second: 10 gives about 1.6 swings a second.
  positionTime += dt * positionFrequency;
  rotationTime += dt * rotationFrequency;
  scaleTime += dt * scaleFrequency;
  if (jigPosition)
    transform().SetLocalPosition(basePosition +
                                 positionJigAmount * (Mathf::Sin(positionTime) * power));
  if (jigRotation)
    transform().SetLocalRotation(
        baseRotation * Quaternion::Euler(rotationJigAmount * (Mathf::Sin(rotationTime) * power)));
  if (jigScale)
    transform().SetLocalScale(baseScale + scaleJigAmount * (Mathf::Sin(scaleTime) * power));
}
