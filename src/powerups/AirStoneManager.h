#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class Camera;
class GameManager;

// Aiming the air strike: while it is active its marker follows the point under the pointer;
// releasing the pointer throws the stone onto the marker and ends the strike.
class AirStoneManager : public Component {
 public:
  Ref<Camera> cameraMain;
  uint32_t shootMask = 0;
  Ref<GameObject> rangeT;
  Ref<GameManager> gameManager;
  Ref<GameObject> theButton;
  Ref<GameObject> theStone;

  void OnEnable() override;
  void Update() override;

  void ThrowStone(Vector3 target);

 private:
  // The release that pressed the strike's own button belongs to the button.
  int armedFrame_ = -1;
};
