/*
 * Moves a content rectangle inside a view rectangle in response to drags, wheel steps, glide and
 * spring-back. Distances are worked out in the view's local units, where Bounds compares the two
 * rectangles and CalculateOffset says how far the content is out of range; ViewToContent then
 * turns the result into anchored units just before the content is moved. A drag records its start
 * in OnBeginDrag, and OnDrag places the content from that start. LateUpdate measures velocity_
 * while the drag lasts, then uses it after release to glide or spring back.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace {

float& Axis(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Min(const Rect& r, int axis) {
  return axis == 0 ? r.x : r.y;
}
float Size(const Rect& r, int axis) {
  return axis == 0 ? r.width : r.height;
}

// The pull past an end grows ever slower the further the finger goes.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result nears viewSize but never reaches it. With a view of 400, a pull of 100 gives about
  // 48 and a pull of 400 about 142.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         Mathf::Sign(overStretching);
}

// Drops the translation, so that a displacement is scaled and turned but not shifted by where the
// rectangles lie.
UiAffine Linear(UiAffine m) {
  m.tx = m.ty = 0;
  return m;
}

}  // namespace

ScrollRect::ScrollRect() {
  RectTransform::Of(gameObject());
}

// Falls back to this object's own rectangle when no viewport is set or it is gone; the constructor
// made sure there is one.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::Start() {
  RectTransform* view = ViewRect();
  if (view && !view->GetComponent<RectMask>()) view->gameObject().AddComponent<RectMask>();
}

// Without this, a view disabled in mid-drag or mid-glide would resume that motion when enabled
// again.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

// Maps the content through the screen into the view's local space, so the two may differ in scale
// or parent. On false the outputs may be unset, and callers must not use them.
bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
  const RectTransform* c = content.get();
  const RectTransform* v = ViewRect();
  if (!c || !v) return false;
  UiAffine contentMap, viewMap, viewInverse;
  if (!c->LocalToScreen(contentMap) || !v->LocalToScreen(viewMap) || !viewMap.Inverse(viewInverse))
    return false;
  view = v->rect();
  contentBounds = (viewInverse * contentMap).Bounds(c->rect());
  const Vector2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = Size(view, axis) - Size(contentBounds, axis);
    if (excess <= 0) continue;
    // Short content counts as view-sized, grown about its pivot (a top pivot keeps its top).
    const float shift = -excess * Axis(pivot, axis);
    // With a view 400 high, content 300 high and pivot y 1, the shift is -100: the bottom drops by
    // 100 and the top stays put.
    if (axis == 0) {
      contentBounds.x += shift;
      contentBounds.width = view.width;
    } else {
      contentBounds.y += shift;
      contentBounds.height = view.height;
    }
  }
  return true;
}

// Content is at least view-sized here, so it can leave a gap at only one end of an axis. For a
// view from 0 to 400 and content from -600 to 400, a delta of -50 puts the top at 350 and the
// offset is +50. The 0.001 tolerance keeps rounding from counting as a gap, and lets a spring-back
// come to rest.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == ScrollMovement::Unrestricted) return offset;
  Rect view, bounds;
  if (!Bounds(view, bounds)) return offset;
  if (horizontal) {
    const float minOffset = view.x - (bounds.x + delta.x);
    const float maxOffset = view.xMax() - (bounds.xMax() + delta.x);
    if (minOffset < -0.001f) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001f) {
      offset.x = maxOffset;
    }
  }
  if (vertical) {
    const float minOffset = view.y - (bounds.y + delta.y);
    const float maxOffset = view.yMax() - (bounds.yMax() + delta.y);
    if (maxOffset > 0.001f) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001f) {
      offset.y = minOffset;
    }
  }
  return offset;
}

// Anchored positions live in the space of the content's parent, so that map is used rather than
// the content's own. When a map is unavailable the vector comes back unchanged.
Vector2 ScrollRect::ViewToContent(Vector2 v) const {
  const RectTransform* c = content.get();
  const RectTransform* view = ViewRect();
  if (!c || !view) return v;
  const Transform* parent = c->transform().parent();
  UiAffine viewMap, parentMap, parentInverse;
  Rect ignored;
  if (!parent || !view->LocalToScreen(viewMap) ||
      !RectTransform::Resolve(*parent, ignored, parentMap) || !parentMap.Inverse(parentInverse))
    return v;
  return (Linear(parentInverse) * Linear(viewMap)).ApplyVector(v);
}

Vector2 ScrollRect::ContentToView(Vector2 v) const {
  // The view and the content's parent differ by scale at most (no rotation).
  const Vector2 unit = ViewToContent({1, 1});
  // If one view unit is 0.5 content units, a content move of 10 is 20 in the view. A zero scale
  // gives 0 instead of a division by zero.
  return {unit.x != 0 ? v.x / unit.x : 0, unit.y != 0 ? v.y / unit.y : 0};
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vector2 current = c->anchoredPosition();
  if (!horizontal) anchored.x = current.x;
  if (!vertical) anchored.y = current.y;
  // Listeners hear only of real moves, and after the position is in place.
  if (anchored == current) return;
  c->SetAnchoredPosition(anchored);
  onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::NormalizedOn(int axis) const {
  Rect view, bounds;
  if (!Bounds(view, bounds)) return 0;
  const float hidden = Size(bounds, axis) - Size(view, axis);
  // Nothing is hidden, so there is no range to divide by: the answer is 1 if the content sits
  // below or left of the view's start, otherwise 0.
  if (hidden <= 0.001f) return Min(view, axis) > Min(bounds, axis) + 0.001f ? 1.0f : 0.0f;
  return (Min(view, axis) - Min(bounds, axis)) / hidden;
}

void ScrollRect::SetNormalizedOn(int axis, float value) {
  RectTransform* c = content.get();
  Rect view, bounds;
  if (!c || !Bounds(view, bounds)) return;
  const float hidden = Size(bounds, axis) - Size(view, axis);
  // With 600 hidden and the view starting at 0, value 1 puts the content's start at -600, which
  // lines up the far ends; value 0 lines up the starts.
  const float wantedMin = Min(view, axis) - value * hidden;
  Vector2 move;
  Axis(move, axis) = wantedMin - Min(bounds, axis);
  if (std::fabs(Axis(move, axis)) <= 0.01f) return;
  const Vector2 anchored = c->anchoredPosition() + ViewToContent(move);
  c->SetAnchoredPosition(anchored);
  // Stops the glide on this axis, which would otherwise carry the content off the position just
  // set.
  Axis(velocity_, axis) = 0;
  onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::verticalNormalizedPosition() const {
  return NormalizedOn(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
  SetNormalizedOn(1, value);
}
float ScrollRect::horizontalNormalizedPosition() const {
  return NormalizedOn(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  SetNormalizedOn(0, value);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // A finger on a gliding list stops it.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  RectTransform* c = content.get();
  RectTransform* view = ViewRect();
  if (!c || !view || !isActiveAndEnabled()) return;
  // From where the finger went down: the content stays under it, threshold included.
  if (!view->ScreenToLocal(eventData.pressPosition, pointerStartLocal_)) return;
  contentStartPosition_ = c->anchoredPosition();
  previousPosition_ = contentStartPosition_;
  hasPrevious_ = true;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* c = content.get();
  RectTransform* view = ViewRect();
  if (!dragging_ || !c || !view) return;
  Vector2 local;
  if (!view->ScreenToLocal(eventData.position, local)) return;
  const Vector2 current = c->anchoredPosition();
  // In view units: how far the content should still move to stay under the finger.
  Vector2 moveView = (local - pointerStartLocal_) - ContentToView(current - contentStartPosition_);
  // Adding the offset brings the content exactly to its end; the elastic case then gives back a
  // damped part of the pull. For a pull of 100 past the top in a view 400 high: -100 + 100 - 48 =
  // -48.
  const Vector2 offset = CalculateOffset(moveView);
  moveView += offset;
  if (movementType == ScrollMovement::Elastic) {
    const Rect viewRect = view->rect();
    if (offset.x != 0) moveView.x -= RubberDelta(offset.x, viewRect.width);
    if (offset.y != 0) moveView.y -= RubberDelta(offset.y, viewRect.height);
  }
  SetContentPosition(current + ViewToContent(moveView));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // velocity_ is kept, since LateUpdate glides on with it.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  RectTransform* c = content.get();
  if (!c || !isActiveAndEnabled()) return;
  Vector2 d = eventData.scrollDelta;
  // A plain wheel scrolls whichever single axis the view has.
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  } else if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  // Turning the wheel up brings the top into view: the content moves down.
  Vector2 moveView{d.x * scrollSensitivity, -d.y * scrollSensitivity};
  // Elastic views stop at the ends here too: the wheel cannot pull past them.
  if (movementType != ScrollMovement::Unrestricted) moveView += CalculateOffset(moveView);
  velocity_ = {};
  SetContentPosition(c->anchoredPosition() + ViewToContent(moveView));
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = Time::unscaledDeltaTime();
  // Also guards the division by dt below.
  if (dt <= 0) return;
  const Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 moveView;
    for (int axis = 0; axis < 2; ++axis) {
      const bool enabledAxis = axis == 0 ? horizontal : vertical;
      float& speed = Axis(velocity_, axis);
      if (!enabledAxis) {
        speed = 0;
        continue;
      }
      if (movementType == ScrollMovement::Elastic && Axis(offset, axis) != 0) {
        // Damping from 0 towards the offset yields this frame's step, and speed carries over
        // between frames, so the release speed flows into the spring.
        Axis(moveView, axis) = Mathf::SmoothDamp(0, Axis(offset, axis), speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, two
        // half-second frames keep about 0.367 each, together 0.135.
        speed *= Mathf::Pow(decelerationRate, dt);
        if (std::fabs(speed) < 1) speed = 0;
        Axis(moveView, axis) = speed * dt;
      } else {
        speed = 0;
      }
    }
    if (movementType == ScrollMovement::Clamped) moveView += CalculateOffset(moveView);
    SetContentPosition(c->anchoredPosition() + ViewToContent(moveView));
  }
  // Read again, because a locked axis or a listener may have left the content elsewhere than
  // asked.
  const Vector2 now = c->anchoredPosition();
  if (dragging_ && inertia && hasPrevious_) {
    const Vector2 measured = ContentToView(now - previousPosition_) / dt;
    // Blending smooths out jerky finger samples: at dt 0.02 the new measurement weighs 0.2. A
    // finger held still lets the velocity fade before release.
    velocity_ = Vector2::Lerp(velocity_, measured, dt * 10);
  }
  previousPosition_ = now;
  hasPrevious_ = true;
}
