#pragma once
#include "platform/core/Component.h"

class Enabler;
class GameManager;

// A laid mine: the first enemy to touch it sets off a pooled blast that carries the upgraded
// damage of the mine's card type; the mine is used up.
class MineController : public Component {
 public:
  int forceType = 8;
  Ref<Enabler> mineHits;
  Ref<GameManager> gameManager;

  void OnTriggerEnter(Collider& other) override;
};
