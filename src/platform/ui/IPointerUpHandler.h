#pragma once
#include "platform/ui/PointerEventData.h"

// A component that also inherits this receives the event from the EventSystem.
// The press that this object received ends (wherever the pointer is).
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
