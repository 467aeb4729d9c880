#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class EnemyController;
class GameManager;
class HummerControllerEnemy;
class PlayerBase;
class ScreamManager;
class SoldierController;
class VehicleSquad;

// The enemy's answer to an empty battlefield. While the match runs and the base stands, a
// field left without a landed soldier of the player brings the enemy out against the base,
// after `siegeDelay` seconds while the first wave is still being set up, after the shorter
// `regroupDelay` once soldiers have fought there (between waves the enemy presses its
// advantage, so the base feels every slow wave; the first board is given time to think): the foot
// soldiers nearest to it march on it with a war cry and strike its walls, every car with nobody in
// view drives within range and shells it. The first soldier to land lifts the siege: the marchers
// turn on the soldiers and the cars take up whoever their sensors find. A player who keeps fighting
// never sees it; one who leaves the field empty loses the base, and with it the match.
class BaseSiege : public Component {
 public:
  Ref<PlayerBase> base;
  Ref<GameManager> gameManager;
  Ref<VehicleSquad> squad;
  // The war cry of the marchers, placed at the first of them.
  Ref<ScreamManager> shouts;
  // The warning on the screen, shown while the siege lasts.
  Ref<GameObject> alarm;
  float siegeDelay = 45;
  float regroupDelay = 8;
  int raiders = 4;

  float emptyTime = 0;
  bool fieldTaken = false;  // a soldier of this match has landed
  bool besieging = false;
  std::vector<Ref<EnemyController>> raidParty;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  void BeginSiege();
  // Ends the siege; the marchers go for `soldier` (walk back when there is none).
  void LiftSiege(SoldierController* soldier);

 private:
  SoldierController* LandedSoldier() const;
};
