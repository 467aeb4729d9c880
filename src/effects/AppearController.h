#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

class RectTransform;

// A screen panel that slides between the place the designer put it (shown) and an
// out-of-view place (hidden). Panels start hidden.
class AppearController : public Component {
 public:
  static constexpr float kSlideDuration = 0.8f;

  Ref<RectTransform> rectTransform;
  Vector2 appearPos;
  Vector2 disappearPos;

  void Awake() override;
  void Start() override;
  // Slides in (true) or out (false).
  void AppearState(bool state);

 private:
  Routine Slide(Vector2 goal);
};
