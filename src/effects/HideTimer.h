#pragma once
#include "platform/core/Component.h"

// A popup that hides itself: each time it is shown it pops in and switches itself off again
// after `showTime` seconds of real time (a warning must go away even while the game is paused).
class HideTimer : public Component {
 public:
  float showTime = 1.5f;
  float popTime = 0.15f;

  void OnEnable() override;

 private:
  Routine ShowIE();
};
