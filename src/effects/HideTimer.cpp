/*
 * Each enable starts a coroutine that grows the popup to full size, waits, then deactivates it.
 */
#include "effects/HideTimer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void HideTimer::OnEnable() {
  StartCoroutine(ShowIE());
}

Routine HideTimer::ShowIE() {
  const Vector3 full = Vector3::one();
  float t = 0;
  while (t < popTime) {
    // A little overshoot reads as a pop.
    const float k = t / popTime;
    // The factor is 0.6 at the start, 0.825 halfway and 1 at the end.
    transform().SetLocalScale(full * (0.6f + 0.5f * k - 0.1f * k * k));
    t += Time::unscaledDeltaTime();
    co_await NextFrame{};
  }
  transform().SetLocalScale(full);
  co_await RealSeconds{showTime};
  gameObject().SetActive(false);
}
