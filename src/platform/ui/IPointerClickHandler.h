#pragma once
#include "platform/ui/PointerEventData.h"

// A component that also inherits this receives the event from the EventSystem.
// Press and release on the same object, with no drag of another object in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
