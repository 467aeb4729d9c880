#pragma once
#include "platform/ui/PointerEventData.h"

// A component that also inherits this receives the event from the EventSystem.
// The drag of this object ended with the release.
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
