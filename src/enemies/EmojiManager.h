#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class FormationManager;
class GameManager;

// Holds the enemies' emoji effects and their timing for the level's scripts. It does nothing
// by itself: not even a per-frame step, so a level full of them costs nothing.
class EmojiManager : public Component {
 public:
  std::vector<Ref<GameObject>> emojies;
  Ref<GameManager> gameManager;
  Ref<FormationManager> formationManager;
  float delta = 3;
  float minTime = 3;
  float maxTime = 5;
  int theIndex = 0;
};
