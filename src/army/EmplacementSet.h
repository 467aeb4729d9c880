#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;

// The machine guns and flame throwers of every level design, one group per design: only the
// group of the design being played stands on the battlefield.
class EmplacementSet : public Component {
 public:
  std::vector<Ref<GameObject>> designs;
  Ref<GameManager> gameManager;
  int shownDesign = -1;

  void Awake() override;
  void Update() override;
};
