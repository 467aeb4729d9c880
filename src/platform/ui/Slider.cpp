/*
 * Turns presses and drags into a value and shows that value through the anchors of the fill and
 * handle. A pointer position becomes a fraction of the track, then a value in the range, and Set
 * stores it, updates the visuals and notifies. Update repeats the layout when the normalised value
 * no longer matches the one last shown.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"

float Slider::Clamp(float v) const {
  // Ordering the ends lets minValue exceed maxValue.
  const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = Mathf::Round(v);
  return v;
}

float Slider::value() const {
  // Clamped again on reading, because the range fields are public and may have changed since the
  // value was stored.
  return Clamp(value_);
}

void Slider::SetValue(float v) {
  Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  const float before = value();
  value_ = Clamp(v);
  // Done before notifying, so listeners find the visuals up to date.
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // An empty range has no fraction to compute.
  if (Mathf::Approximately(minValue, maxValue)) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float t) {
  SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t)));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  shownNormalized_ = t;
  const int axis = horizontal() ? 0 : 1;
  // Replaces only the coordinate along the slider; the anchor across it is kept.
  auto along = [&](Vector2 v, float x) {
    (axis == 0 ? v.x : v.y) = x;
    return v;
  };
  if (RectTransform* fill = fillRect.get()) {
    Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
    // Example: at t 0.3 a reversed fill spans 0.7 to 1 and its handle sits at 0.7.
    if (reversed()) {
      lo = along(lo, 1 - t);
      hi = along(hi, 1);
    } else {
      lo = along(lo, 0);
      hi = along(hi, t);
    }
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    const float at = reversed() ? 1 - t : t;
    handle->SetAnchors(along(handle->anchorMin(), at), along(handle->anchorMax(), at));
  }
}

void Slider::Start() {
  UpdateVisuals();
}

void Slider::Update() {
  Selectable::Update();
  // The range or direction may be changed by game code directly.
  if (normalizedValue() != shownNormalized_) UpdateVisuals();
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
  // A slider follows the finger from the first pixel.
  eventData.useDragThreshold = false;
}

void Slider::SetFromPointer(Vector2 screenPoint) {
  // Measured along the area the handle (or else the fill) moves in.
  const RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get()) {
    if (Transform* p = h->transform().parent())
      area = p->gameObject().GetComponent<RectTransform>();
  }
  if (!area)
    if (RectTransform* f = fillRect.get())
      if (Transform* p = f->transform().parent())
        area = p->gameObject().GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  Vector2 local;
  // Removing the grab offset turns the finger's position into that of the handle's centre.
  if (!area || !area->ScreenToLocal(screenPoint - grabOffset_, local)) return;
  const Rect r = area->rect();
  const float length = horizontal() ? r.width : r.height;
  if (length <= 0) return;
  // Example: 50 along a track of 200 gives 0.25, or 0.75 when reversed. A finger beyond the track
  // is clamped by SetNormalizedValue.
  float t = horizontal() ? (local.x - r.x) / length : (local.y - r.y) / length;
  if (reversed()) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (!IsInteractable()) return;
  // OnDrag reuses this offset, so one from an earlier press must not linger.
  grabOffset_ = {};
  // Grabbing the handle off-centre must not make the value jump.
  if (RectTransform* h = handleRect.get(); h && h->ContainsScreenPoint(eventData.position)) {
    const Rect hr = h->WorldRect();
    // Example: handle centre at 100, press at 106. The offset of 6 is subtracted again, so the
    // value stays at 100 and later drags keep the same distance.
    grabOffset_ = eventData.position - hr.center();
    if (horizontal())
      grabOffset_.y = 0;
    else
      grabOffset_.x = 0;
  }
  SetFromPointer(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
  if (!IsInteractable()) return;
  SetFromPointer(eventData.position);
}
