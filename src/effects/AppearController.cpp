/*
 * Slides a panel between its designed place and a hidden one. Awake finds the rectangle, Start
 * records the shown place and hides the panel, and each AppearState call starts a Slide coroutine.
 */
#include "effects/AppearController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

void AppearController::Awake() {
  rectTransform = GetComponent<RectTransform>();
}

void AppearController::Start() {
  if (!rectTransform) return;
  // The designed place must be read before the next line moves the panel away from it.
  appearPos = rectTransform->anchoredPosition();
  rectTransform->SetAnchoredPosition(disappearPos);
}

void AppearController::AppearState(bool state) {
  StartCoroutine(Slide(state ? appearPos : disappearPos));
}

Routine AppearController::Slide(Vector2 goal) {
  float elapsed = 0;
  while (elapsed < kSlideDuration) {
    // Each step starts from where the panel is now, so the slide eases out.
    if (rectTransform)
      rectTransform->SetAnchoredPosition(
          Vector2::Lerp(rectTransform->anchoredPosition(), goal, elapsed / kSlideDuration));
    elapsed += Time::deltaTime();
    co_await NextFrame{};
  }
  // The last factor in the loop is below 1, so the exact goal is set here.
  if (rectTransform) rectTransform->SetAnchoredPosition(goal);
}
