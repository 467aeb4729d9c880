/*
 * Deploy looks up one level design, places or hides the player's base to match it, then spawns the
 * design's cars once per round. Each car is handed its patrol through GivePatrol before its first
 * frame and is entered both in this squad's list and among the match's living enemies.
 */
#include "enemies/VehicleSquad.h"

#include <string>

#include "enemies/HummerControllerEnemy.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"

void VehicleSquad::Awake() {
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
}

void VehicleSquad::GivePatrol(GameObject& car, const std::vector<Vector3>& at) {
  auto* controller = car.GetComponent<HummerControllerEnemy>();
  // A patrol needs at least two points; a shorter one leaves the car without any.
  if (!controller || at.size() < 2) return;
  for (const Vector3& p : at) {
    GameObject& point = scene().CreateObject(car.name() + " Patrol", &transform());
    point.transform().SetPosition(p);
    point.SetTag("Reachable");
    point.SetLayer(patrolLayer);
    // Something a prop's point sensor can touch; nothing else meets this layer.
    point.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    controller->points.emplace_back(point.transform());
  }
  // Its first frame is still to come: it draws its first point from these.
  controller->totalPoints = static_cast<int>(controller->points.size());
}

int VehicleSquad::Deploy(int design, int rounds) {
  if (design < 0) return 0;
  // A design past the end of the list still hides the base before returning 0, whereas a negative
  // one changes nothing.
  const Field* field = design < static_cast<int>(designs.size()) ? &designs[design] : nullptr;
  const bool base = field && field->hasBase;
  if (playerBase) {
    if (base) playerBase->transform().SetPosition(field->base);
    playerBase->SetActive(base);
  }
  if (!field || !vehicle) return 0;
  int count = 0;
  for (int round = 0; round < rounds; ++round) {
    // With a depth of 8, the third round (index 2) stands 16 further along z.
    const Vector3 back{0, 0, kRoundDepth * static_cast<float>(round)};
    for (size_t k = 0; k < field->cars.size(); ++k) {
      // Facing the player, like the formation behind them.
      GameObject& car =
          scene().Instantiate(vehicle, field->cars[k] + back, Quaternion::Euler(0, 180, 0));
      car.SetName("Vehicle" + std::to_string(vehicles_.size() + 1));
      if (k < field->patrols.size()) {
        // Works on a copy, so shifting it for this round leaves the design's own points unmoved
        // for the next.
        std::vector<Vector3> patrol = field->patrols[k];
        for (Vector3& p : patrol) p = p + back;
        GivePatrol(car, patrol);
      }
      vehicles_.emplace_back(car);
      if (gameManager) gameManager->currentEnemies.emplace_back(car);
      ++count;
    }
  }
  return count;
}
