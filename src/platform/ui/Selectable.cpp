/*
 * Keeps a control's interactable and pressed flags and eases its tint and scale towards the look
 * they call for. Pointer events and SetInteractable only change flags; Update fades to the
 * matching target, while SnapLook jumps there when no fade should show.
 */
#include "platform/ui/Selectable.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

Selectable::Selectable() : home_(RectTransform::Of(gameObject())) {
  // The first Selectable on an object holds this slot; the destructor clears it only for its
  // holder.
  if (!home_->parts().selectable) home_->parts().selectable = this;
}

Selectable::~Selectable() {
  if (RectTransform* r = home_.get(); r && r->parts().selectable == this)
    r->parts().selectable = nullptr;
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // A press must not survive into the next time the control is usable.
  if (!value) pressed_ = false;
  // Before the first frame the look is part of the scene as built: no fade in.
  if (!started()) SnapLook();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
}

void Selectable::Awake() {
  SnapLook();
}

void Selectable::OnDisable() {
  pressed_ = false;
  SnapLook();
}

Color Selectable::TargetTint() const {
  // Disabled takes precedence over pressed.
  if (!interactable_) return colors.disabledColor;
  return pressed_ ? colors.pressedColor : colors.normalColor;
}

float Selectable::TargetScale() const {
  return pressed_ && interactable_ ? pressedScale : 1.0f;
}

void Selectable::SnapLook() {
  tint_ = TargetTint();
  scale_ = TargetScale();
}

void Selectable::Update() {
  // Real time: the interface answers while the game is paused.
  const float dt = Time::unscaledDeltaTime();
  if (colors.fadeDuration <= 0 || dt >= colors.fadeDuration) {
    SnapLook();
    return;
  }
  const float t = dt / colors.fadeDuration;
  tint_ = Color::Lerp(tint_, TargetTint(), t);
  scale_ = Mathf::Lerp(scale_, TargetScale(), t);
  // Each step covers a fraction of what remains (1 to 0.988 towards 0.94 at t 0.2), so the last
  // bit is snapped.
  if (std::fabs(scale_ - TargetScale()) < 1e-3f) scale_ = TargetScale();
  const Color goal = TargetTint();
  if (std::fabs(tint_.r - goal.r) + std::fabs(tint_.g - goal.g) + std::fabs(tint_.b - goal.b) +
          std::fabs(tint_.a - goal.a) <
      4e-3f)
    tint_ = goal;
}
