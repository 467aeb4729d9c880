#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class RectTransform;

// Clips the drawing and the presses of everything below this object to its
// rectangle (the viewport of a scroll view).
class RectMask : public Component {
 public:
  RectMask();
  ~RectMask() override;

 private:
  Ref<RectTransform> home_;
};
