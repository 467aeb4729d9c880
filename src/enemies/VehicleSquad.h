#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/math/Vector3.h"

class GameManager;

// Puts a level design's cars and the player's base on the battlefield when the level is set
// up. The cars join the match's living enemies, so they count, show in the enemy label and
// have to be destroyed for the win like every foot soldier. Each car gets its patrol points.
class VehicleSquad : public Component {
 public:
  // Where one level design puts its cars and, when it has one, the player's base.
  struct Field {
    std::vector<Vector3> cars;
    bool hasBase = false;
    Vector3 base;
    // Per car: the points it patrols before it sees a soldier.
    std::vector<std::vector<Vector3>> patrols;
  };

  Template vehicle;
  std::vector<Field> designs;  // entry d is level design d + 1
  // The layer of the patrol points, where the props' point sensors find them.
  int patrolLayer = 0;
  Ref<GameObject> playerBase;
  Ref<GameManager> gameManager;

  void Awake() override;

  // Spawns the cars of design `design` (counted from 0), books them with the match and shows
  // the design's base; returns how many cars came. With `rounds` above 1 the design's cars come
  // that many times, each round kRoundDepth further from the player than the one before, with
  // its patrol moved back with it: the farther from the board, the farther out of its reach.
  static constexpr float kRoundDepth = 8.0f;
  int Deploy(int design, int rounds = 1);
  const std::vector<Ref<GameObject>>& vehicles() const { return vehicles_; }

 private:
  void GivePatrol(GameObject& car, const std::vector<Vector3>& at);
  std::vector<Ref<GameObject>> vehicles_;
};
