/*
 * Copies the pose of one child of cameraStatesParent to the camera rig at the start.
 */
#include "launch/CamCam.h"

#include "match/GameManager.h"
#include "platform/core/Scene.h"

void CamCam::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void CamCam::Start() {
  if (!gameManager || !cameraHolder || !cameraStatesParent) return;
  // Levels count from 1 and children from 0, so level 3 takes child 2; a level without a child
  // leaves the rig alone.
  const int slot = gameManager->shadowLevel - 1;
  if (slot < 0 || slot >= cameraStatesParent->childCount()) return;
  const Transform& pose = *cameraStatesParent->GetChild(slot);
  cameraHolder->SetPositionAndRotation(pose.position(), pose.rotation());
  targetPosition = cameraHolder->position();
  targetLocalZ = transform().localPosition().z;
}

void CamCam::MovingState(bool state) {
  isMoving = state;
}
