#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;

// Shows the power-up buttons that the player's level has unlocked when the match scene starts;
// the others keep their hidden place.
class PowerupUnlock : public Component {
 public:
  struct Entry {
    Ref<GameObject> button;
    int level = 1;
  };
  std::vector<Entry> buttons;
  Ref<GameManager> gameManager;

  void Start() override;
};
