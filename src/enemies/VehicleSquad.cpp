#include "enemies/VehicleSquad.h"

#include <string>

#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/math/Quaternion.h"

void VehicleSquad::Awake() {
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
}

int VehicleSquad::Deploy(int design) {
  if (design < 0) return 0;
  const Field* field = design < static_cast<int>(designs.size()) ? &designs[design] : nullptr;
  const bool base = field && field->hasBase;
  if (playerBase) {
    if (base) playerBase->transform().SetPosition(field->base);
    playerBase->SetActive(base);
  }
  if (!field || !vehicle) return 0;
  int count = 0;
  for (const Vector3& at : field->cars) {
    // Facing the player, like the formation behind them.
    GameObject& car = scene().Instantiate(vehicle, at, Quaternion::Euler(0, 180, 0));
    car.SetName("Vehicle" + std::to_string(count + 1));
    vehicles_.emplace_back(car);
    if (gameManager) gameManager->currentEnemies.emplace_back(car);
    ++count;
  }
  return count;
}
