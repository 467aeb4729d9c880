#pragma once
#include "platform/ui/PointerEventData.h"

// A component that also inherits this receives the event from the EventSystem.
// A press landed on something this object could drag; before any movement.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
