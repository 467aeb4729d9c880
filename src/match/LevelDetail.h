#pragma once
#include "platform/core/Component.h"

class GameManager;

// Designer data on a level's scenery: which environment type it is. No behaviour.
class LevelDetail : public Component {
 public:
  int levelEnvType = 0;
  Ref<GameManager> gameManager;
};
