#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class PlayerRocket;

// The barrage's control: its button switches the battery on once per level and asks it to
// fire; while it fires the battery sweeps across the enemies; when its clock has run out the
// battery and its label are put away.
class RocketBarrageSwitch : public Component {
 public:
  static constexpr float kSweep = 7;         // degrees either side of the enemies' middle
  static constexpr float kSweepRate = 2.5f;  // radians per second

  Ref<PlayerRocket> battery;
  Ref<GameObject> button;
  Ref<GameObject> label;
  Ref<GameManager> gameManager;

  void BarrageBtn();
  void Update() override;

 private:
  float sweepTime_ = 0;
};
