/*
 * Both events depend on IsInteractable, asked afresh at press and at click, so disabling in
 * between cancels the click.
 */
#include "platform/ui/Button.h"

void Button::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (IsInteractable()) onPress.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
  Click();
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}
