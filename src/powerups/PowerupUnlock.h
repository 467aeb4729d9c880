#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;

// Shows the power-up buttons that the player's level has unlocked when the match scene starts
// and stacks them down their panel in list order from `firstY`, `pitch` apart: a locked button
// leaves no gap between the others.
class PowerupUnlock : public Component {
 public:
  struct Entry {
    Ref<GameObject> button;
    int level = 1;
  };
  std::vector<Entry> buttons;
  Ref<GameManager> gameManager;
  float firstY = 0;
  float pitch = 170;

  void Start() override;
};
