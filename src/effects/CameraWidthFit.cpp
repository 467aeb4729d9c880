/*
 * Recomputes the camera's vertical field of view on waking and at each update, so a changed screen
 * shape is followed.
 */
#include "effects/CameraWidthFit.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

float CameraWidthFit::FieldOfViewFor(float fov, float referenceAspect, float aspect) {
  if (aspect <= 0 || aspect >= referenceAspect) return fov;
  // With 55 degrees and a reference of 0.5625, an aspect of 0.45 gives 0.5206 * 1.25 = 0.651,
  // about 66 degrees.
  const float tanHalf = Mathf::Tan(fov * Mathf::kDeg2Rad * 0.5f) * referenceAspect / aspect;
  return 2.0f * Mathf::Atan(tanHalf) * Mathf::kRad2Deg;
}

void CameraWidthFit::Awake() {
  Fit();
}

void CameraWidthFit::Update() {
  Fit();
}

void CameraWidthFit::Fit() {
  if (Camera* camera = gameObject().GetComponent<Camera>())
    camera->fieldOfView = FieldOfViewFor(fieldOfView, referenceAspect, camera->aspect());
}
