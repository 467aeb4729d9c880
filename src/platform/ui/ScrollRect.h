#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IInitializePotentialDragHandler.h"
#include "platform/ui/IScrollHandler.h"
#include "platform/ui/UiEvent.h"

class RectTransform;

enum class ScrollMovement {
  Unrestricted,
  Elastic,  // may be pulled past the ends and springs back
  Clamped,
};

// A scroll view: `content` (a child of `viewport`, usually taller than it) is
// dragged by the finger, keeps gliding after release and springs back when
// pulled past an end. The viewport clips what is drawn and pressed (it gets a
// RectMask when it starts). A press on a button inside that turns into a drag
// scrolls and does not click. Motion runs on real time.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  ScrollRect();

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's own rectangle
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel step
  UiEvent<Vector2> onValueChanged;  // the normalised position after a move

  // 1 shows the top of the content, 0 the bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  // 0 shows the left end, 1 the right end.
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  RectTransform* ViewRect() const;
  // Content and view bounds in the viewport's local units; the content is at
  // least as large as the view, grown about its pivot.
  bool Bounds(Rect& view, Rect& contentBounds) const;
  // How far the content must move (in viewport units) to be back in bounds
  // after moving it by `delta`.
  Vector2 CalculateOffset(Vector2 delta) const;
  // Viewport units to the content's anchored units.
  Vector2 ViewToContent(Vector2 v) const;
  Vector2 ContentToView(Vector2 v) const;
  void SetContentPosition(Vector2 anchored);
  float NormalizedOn(int axis) const;
  void SetNormalizedOn(int axis, float value);

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocal_;
  Vector2 contentStartPosition_;
  Vector2 previousPosition_;
  bool hasPrevious_ = false;
};
