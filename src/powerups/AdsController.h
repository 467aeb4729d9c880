#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class AirArrow;
class GameManager;

// Eases the player gun's model back to its rest pose after a recoil kick, and on keys 1 and 2
// of a keyboard shows and hides a separate gun model while the card board moves out of view.
class AdsController : public Component {
 public:
  static constexpr float kShowDepth = -3000;
  static constexpr float kTilt = -65;

  Ref<GameObject> adGun;
  Ref<GameObject> cardsParent;
  float cardSpeed = 1;
  float gunSpped = 1;
  Ref<GameManager> gameManager;
  Ref<AirArrow> playerGunScript;
  Vector3 cardParentFirstPos;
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
  Routine AppearGun();
  Routine DisappearGun();
};
