#pragma once
#include "platform/ui/PointerEventData.h"

// A component that also inherits this receives the event from the EventSystem.
// Every frame the pointer moves while dragging this object.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
