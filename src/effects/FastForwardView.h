#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"

class GameManager;
class Image;

// Shows whether fast-forward is on: the button's face takes `onColor` and its "x2" badge shows
// while the game runs (or, paused, will run again) at double speed. It only watches the speed.
class FastForwardView : public Component {
 public:
  Ref<GameManager> gameManager;
  Ref<Image> face;
  Ref<GameObject> badge;
  Color onColor;
  Color offColor;

  void Update() override;
  // The speed the game runs at, or will run at again once it goes on, is the double one.
  bool IsOn() const;
};
