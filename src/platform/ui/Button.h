#pragma once
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

// A control that acts on a classic click: finger down and up on it, without
// sliding off or into a drag of the scroll view around it. onPress fires the
// moment the finger goes down (for controls that must answer at once).
// A button that is not interactable looks dimmed and ignores presses.
class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;
  UiEvent<> onPress;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  // Clicks from code (keyboard shortcuts, the bot): only when interactable.
  void Click();
};
