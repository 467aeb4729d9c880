/*
 * Works out where interface elements lie from their anchors, pivot, size and anchored position,
 * and writes the result to the Transform's local position. ResolveNode climbs to the root canvas
 * and comes back down, each level turning its parent's rectangle into its own and, when asked,
 * extending the map to screen pixels. A setter first adopts any move made directly on the
 * Transform, then changes its field and calls Relayout. writtenLocal_ ties the two sides together:
 * it holds the last local position already accounted for.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace {

// Only the turn about the view axis shows on a flat interface.
float RotationZ(const Transform& t) {
  // The unrotated case returns an exact 0, which lets TransformMatrix leave the rotation out.
  const Quaternion q = t.localRotation();
  if (std::fabs(q.x) < 1e-7f && std::fabs(q.y) < 1e-7f && std::fabs(q.z) < 1e-7f) return 0;
  // Turns the right axis and reads its angle on the plane: a quarter turn gives (0, 1), so 90
  // degrees.
  const Vector3 x = q * Vector3::right();
  return Mathf::Atan2(x.y, x.x) * Mathf::kRad2Deg;
}

// Scale applies first, then the turn, then the move, so both act about the element's pivot.
UiAffine TransformMatrix(const Transform& t, Vector2 localPosition) {
  const Vector3 s = t.localScale();
  UiAffine m = UiAffine::Translate(localPosition);
  const float z = RotationZ(t);
  if (z != 0) m = m * UiAffine::Rotate(z);
  return m * UiAffine::Scale({s.x, s.y});
}

// A null toScreen asks for the rectangle alone. The result is false when the root canvas has no
// place on screen; rect is filled in even then.
bool ResolveNode(const Transform& t, Rect& rect, UiAffine* toScreen) {
  const GameObject& go = t.gameObject();
  // Only the root canvas ends the climb; a nested one is laid out like any other element.
  if (const Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    rect = canvas->CanvasRect();
    if (!toScreen) return true;
    return canvas->RootMatrix(*toScreen);
  }
  Rect parentRect;
  UiAffine parentMap;
  bool onScreen = true;
  if (const Transform* p = t.parent())
    onScreen = ResolveNode(*p, parentRect, toScreen ? &parentMap : nullptr);
  if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
    rect = rt->ComputeRect(parentRect);
    if (toScreen) *toScreen = parentMap * rt->LocalMatrix(rt->ComputeLocalPosition(parentRect));
  } else {
    // A plain object inside a canvas passes its parent's rectangle through.
    rect = parentRect;
    if (toScreen) *toScreen = parentMap * RectTransform::PlainMatrix(t);
  }
  return onScreen;
}

}  // namespace

RectTransform::RectTransform() {
  // The child caches are filled the first time the element is drawn, which for a health bar
  // that waits hidden is in the middle of a fight: room for a few children is taken here.
  cachedChildren_.reserve(4);
  childRects_.reserve(4);
  // With the default centred anchors the local position is the anchored one.
  const Vector3 lp = transform().localPosition();
  // Both start equal to the Transform, so the first AdoptTransformMove finds no move to add.
  anchoredPosition_ = writtenLocal_ = {lp.x, lp.y};
  ++rectsVersion_;
}

RectTransform::~RectTransform() {
  ++rectsVersion_;
}

// One entry per child in the same order, null for a child without a RectTransform.
const std::vector<RectTransform*>& RectTransform::ChildRects() {
  const std::vector<Transform*>& kids = transform().children();
  // The list comparison catches children added, removed or reordered; the version catches a
  // RectTransform that came or went on a child that stayed.
  if (childCacheVersion_ != rectsVersion_ || kids != cachedChildren_) {
    cachedChildren_ = kids;
    childRects_.clear();
    for (Transform* k : kids) childRects_.push_back(k->gameObject().GetComponent<RectTransform>());
    childCacheVersion_ = rectsVersion_;
  }
  return childRects_;
}

RectTransform& RectTransform::Of(GameObject& go) {
  if (RectTransform* r = go.GetComponent<RectTransform>()) return *r;
  return go.AddComponent<RectTransform>();
}

// Code may move the Transform directly; the difference is carried into the anchored position. Last
// written (10, 0), now (15, 0): an anchored x of 100 becomes 105.
void RectTransform::AdoptTransformMove() const {
  const Vector3 lp = transform().localPosition();
  if (lp.x != writtenLocal_.x || lp.y != writtenLocal_.y) {
    anchoredPosition_ += Vector2{lp.x, lp.y} - writtenLocal_;
    writtenLocal_ = {lp.x, lp.y};
  }
}

Vector2 RectTransform::anchoredPosition() const {
  AdoptTransformMove();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(Vector2 v) {
  AdoptTransformMove();
  anchorMin_ = v;
  Relayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  AdoptTransformMove();
  anchorMax_ = v;
  Relayout();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  AdoptTransformMove();
  anchorMin_ = min;
  anchorMax_ = max;
  Relayout();
}

void RectTransform::SetPivot(Vector2 v) {
  AdoptTransformMove();
  pivot_ = v;
  Relayout();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Without this, Relayout would find the pending move and add it on top of v.
  AdoptTransformMove();
  anchoredPosition_ = v;
  Relayout();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  AdoptTransformMove();
  sizeDelta_ = v;
  Relayout();
}

// The lower-left corner measured from the lower-left anchor. Anchored x 0, sizeDelta.x -40 and
// pivot 0.5 give 20, an inset of 20.
Vector2 RectTransform::offsetMin() const {
  const Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
  const Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, going from 20 to 30
// takes sizeDelta.x from -40 to -50 and shifts the anchored x by 5, so offsetMax.x stays -20.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 d = v - offsetMin();
  AdoptTransformMove();
  sizeDelta_ -= d;
  anchoredPosition_ += Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  Relayout();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 d = v - offsetMax();
  AdoptTransformMove();
  sizeDelta_ += d;
  // The pivot's share of the growth, which keeps the lower-left corner in place; with pivot 0 the
  // position does not change.
  anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
  Relayout();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Rect parentRect;
  if (const Transform* p = transform().parent()) ResolveNode(*p, parentRect, nullptr);
  AdoptTransformMove();
  if (axis == RectAxis::Horizontal) {
    // The anchors already contribute their span of the parent: for a size of 300 in a parent 1000
    // wide with anchors 0 and 1, sizeDelta.x becomes -700.
    sizeDelta_.x = size - parentRect.width * (anchorMax_.x - anchorMin_.x);
  } else {
    sizeDelta_.y = size - parentRect.height * (anchorMax_.y - anchorMin_.y);
  }
  Relayout();
}

// The rectangle is relative to the element's own pivot: a parent 1080 wide, anchors 0 and 1,
// sizeDelta.x -80 and pivot 0.5 give x -500 and width 1000.
Rect RectTransform::ComputeRect(const Rect& parentRect) const {
  const Vector2 size{parentRect.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                     parentRect.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The result is relative to the parent's pivot, as parentRect is. For a parent from -540 to 540,
// both anchors at 1 and an anchored x of -20 give 520.
Vector2 RectTransform::ComputeLocalPosition(const Rect& parentRect) const {
  AdoptTransformMove();
  const float x0 = parentRect.x + parentRect.width * anchorMin_.x;
  const float y0 = parentRect.y + parentRect.height * anchorMin_.y;
  const float x1 = parentRect.x + parentRect.width * anchorMax_.x;
  const float y1 = parentRect.y + parentRect.height * anchorMax_.y;
  return {x0 + (x1 - x0) * pivot_.x + anchoredPosition_.x,
          y0 + (y1 - y0) * pivot_.y + anchoredPosition_.y};
}

void RectTransform::ApplyLayout(const Rect& parentRect) {
  const Vector2 lp = ComputeLocalPosition(parentRect);
  const Vector3 current = transform().localPosition();
  if (current.x != lp.x || current.y != lp.y) transform().SetLocalPosition({lp.x, lp.y, current.z});
  // Recorded even when nothing was written, or the next AdoptTransformMove would take the layout's
  // own change for a move by game code.
  writtenLocal_ = lp;
}

void RectTransform::Relayout() {
  // A root canvas has no parent rectangle to follow, so its Transform is left alone.
  if (const Canvas* c = GetComponent<Canvas>(); c && c->isRootCanvas()) return;
  Rect parentRect;
  if (const Transform* p = transform().parent()) ResolveNode(*p, parentRect, nullptr);
  ApplyLayout(parentRect);
}

UiAffine RectTransform::LocalMatrix(Vector2 localPosition) const {
  return TransformMatrix(transform(), localPosition);
}

UiAffine RectTransform::PlainMatrix(const Transform& t) {
  const Vector3 lp = t.localPosition();
  return TransformMatrix(t, {lp.x, lp.y});
}

bool RectTransform::Resolve(const Transform& t, Rect& rectOut, UiAffine& toScreen) {
  return ResolveNode(t, rectOut, &toScreen);
}

// Computed from the root down on each call, so it follows changes to the ancestors at once.
Rect RectTransform::rect() const {
  Rect r;
  ResolveNode(transform(), r, nullptr);
  return r;
}

bool RectTransform::LocalToScreen(UiAffine& out) const {
  Rect r;
  return ResolveNode(transform(), r, &out);
}

// The upright box around the element in screen pixels, larger than the element when it is turned.
Rect RectTransform::WorldRect() const {
  Rect r;
  UiAffine m;
  if (!ResolveNode(transform(), r, &m)) return {};
  return m.Bounds(r);
}

bool RectTransform::ScreenToLocal(Vector2 screenPoint, Vector2& local) const {
  UiAffine m, inv;
  // Fails when off screen or when the map has no inverse, as with a zero scale; local is then left
  // untouched.
  if (!LocalToScreen(m) || !m.Inverse(inv)) return false;
  local = inv.Apply(screenPoint);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Rect r;
  UiAffine m, inv;
  if (!ResolveNode(transform(), r, &m) || !m.Inverse(inv)) return false;
  // Tested in the element's own units, so a turned element is hit by its true shape and not by its
  // bounds.
  return r.Contains(inv.Apply(screenPoint));
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // Goes on to the top so that the outermost canvas wins; null when there is none.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}
