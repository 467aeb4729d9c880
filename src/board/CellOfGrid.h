#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class GridManager;
class Collider;

// A board cell that is sold during the match: it waits with its collider off (no card counts
// it) under an offer panel until the player buys it.
class CellOfGrid : public Component {
 public:
  Ref<GameManager> gameManager;
  Ref<GridManager> gridManager;
  Ref<GameObject> sellCanvas;
  Ref<Collider> thisCollider;

  // Bound to the offer panel's button.
  void BuyCellBtn();
};
