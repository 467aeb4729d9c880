#pragma once
#include <string>

#include "platform/core/Component.h"

// The frame-time overlay: a smoothed real frame time in the upper-left corner, unaffected by
// pause and fast-forward.
class MobileUtileScript : public Component {
 public:
  float deltaTime = 0;

  void Update() override;
  void LateUpdate() override;
  // "16.7 ms (60 fps)".
  std::string Label() const;
};
