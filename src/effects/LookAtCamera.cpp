/*
 * Aims again every frame, so movement of either side is followed.
 */
#include "effects/LookAtCamera.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

void LookAtCamera::Update() {
  if (!theCamera) return;
  transform().LookAt(theCamera->transform().position());
}
