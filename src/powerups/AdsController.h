#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class AirArrow;
class GameManager;

// Eases the player gun's model back to its rest pose after a recoil kick.
//
// It has no keyboard show of a separate gun model: a phone has no keys, and sinking the card
// board out of view mid-match to show a gun that no scene carries is footage for a trailer, not
// something a player does. On the desktop and in the browser such keys would only break a match.
class AdsController : public Component {
 public:
  Ref<GameManager> gameManager;
  Ref<AirArrow> playerGunScript;
  Ref<GameObject> gunTransform;
  float kickbackDistance = 0.1f;
  float kickbackRotation = 5;
  float recoverySpeed = 5;
  Vector3 originalPosition;
  Quaternion originalRotation;

  void Start() override;
  void Update() override;

  // Puts the gun model into its recoil pose; the per-frame recovery eases it back.
  void ApplyKickback();
};
