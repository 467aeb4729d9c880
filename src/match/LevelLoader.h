#pragma once
#include "platform/core/Component.h"

class Image;

// The boot scene's only behaviour: it opens the game scene, which holds both the menu and the
// battlefield.
class LevelLoader : public Component {
 public:
  Ref<Image> loadingLine;
  int loadOperation = 0;
  float currentValue = 0;
  float targetValue = 0;
  float animationSpeed = 0.15f;
  int sceneIndex = 1;
  int currentLevel = 0;
  int firstLevelSceneIndex = 1;

  void Awake() override;
};
