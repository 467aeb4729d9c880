#include "powerups/MineController.h"

#include "effects/Enabler.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

void MineController::OnTriggerEnter(Collider& other) {
  // Several enemies may touch it in one step: only the first sets it off.
  if (!gameObject().activeSelf() || other.gameObject().tag() != "Enemy") return;
  float damage = 0;
  if (gameManager && forceType >= 1 &&
      forceType <= static_cast<int>(gameManager->cardDamages.size()))
    damage = gameManager->cardDamages[forceType - 1];
  if (mineHits) mineHits->EnableObject(transform().position(), damage);
  gameObject().SetActive(false);
}
