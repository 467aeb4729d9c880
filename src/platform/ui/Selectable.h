#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

// Tints of a control's look, multiplied into every graphic below it.
struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor = Color(0.82f, 0.82f, 0.82f, 1);
  // A control that cannot be used reads as dimmed, not gone.
  Color disabledColor = Color(0.55f, 0.55f, 0.55f, 0.7f);
  // Seconds of real time to fade between looks (0: at once).
  float fadeDuration = 0.08f;
};

// Base of the controls a finger can use (Button, Slider). It keeps the
// interactable flag and the pressed state and shows them: pressed controls
// shrink a little and darken, non-interactable ones are dimmed. The look is
// applied at drawing time and never touches the Transform or the colours of
// the graphics, which game code owns.
class RectTransform;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Selectable();
  ~Selectable() override;

  ColorBlock colors;
  // Scale while held (1: no press swell).
  float pressedScale = 0.94f;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Interactable, enabled and active in the hierarchy.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  Color currentTint() const { return tint_; }
  float currentScale() const { return scale_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  Color TargetTint() const;
  float TargetScale() const;
  void SnapLook();

  Ref<RectTransform> home_;
  bool interactable_ = true;
  bool pressed_ = false;
  Color tint_ = Color::white();
  float scale_ = 1;
};
