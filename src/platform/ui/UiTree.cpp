/*
 * Flattens the scene's enabled root canvases into one list of placed graphics. Build collects and
 * sorts the roots, then Walk goes down each hierarchy depth first, passing the rectangle, map,
 * clip and tint from parent to child and appending an element per enabled graphic. Raycast reads
 * the same list backwards, so it answers for the last Build, and the pointer it returns holds only
 * until the next one.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/InPlaceSort.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace {

// Disjoint rectangles give an empty size, not a negative one: x spans 0..10 and 20..30 give x0 =
// 20, x1 = 10 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void UiTree::Build(Scene& scene, bool forPresses) {
  elements_.clear();
  roots_.clear();
  for (Canvas* c : Canvas::enabledCanvases()) {
    if (forPresses && !c->takesPresses) continue;
    // A nested canvas is not a root: Walk reaches it through its parents, and its elements record
    // the root canvas.
    if (&c->scene() != &scene || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    c->SyncRootTransform();
    Root r{c, {}, 0};
    if (!c->RootMatrix(r.toScreen, &r.depth)) continue;  // not on screen: not drawn, not hit
    roots_.push_back(r);
  }
  InPlaceStableSort(roots_.begin(), roots_.end(), [](const Root& a, const Root& b) {
    const bool aScreen = a.canvas->renderMode == RenderMode::ScreenSpace;
    const bool bScreen = b.canvas->renderMode == RenderMode::ScreenSpace;
    if (aScreen != bScreen) return bScreen;  // world canvases first, under the screen ones
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // Depth only decides between world canvases of equal sortingOrder: of depths 5 and 9, the 9 is
    // drawn first.
    return !aScreen && a.depth > b.depth;  // nearer health bars over farther ones
  });
  for (const Root& r : roots_)
    Walk(r.canvas->transform(), r.canvas->GetComponent<RectTransform>(), r.canvas->CanvasRect(),
         r.toScreen, false, {}, Color::white(), r.canvas, true);
}

void UiTree::Walk(Transform& t, RectTransform* rt, const Rect& parentRect,
                  const UiAffine& parentMap, bool clipped, const Rect& clip, Color tint,
                  Canvas* canvas, bool isRoot) {
  // Cuts off the whole subtree. activeSelf is enough, as the ancestors were checked on the way
  // down.
  if (!t.gameObject().activeSelf()) return;

  Rect rect;
  UiAffine map;
  if (isRoot) {
    rect = parentRect;
    map = parentMap;
  } else if (rt) {
    rect = rt->ComputeRect(parentRect);
    rt->ApplyLayout(parentRect);
    // Read after ApplyLayout, so a position the layout sets already counts in this frame's map.
    const Vector3 lp = t.localPosition();
    map = parentMap * rt->LocalMatrix({lp.x, lp.y});
  } else {
    // A plain object passes its parent's rectangle through; it carries no parts.
    rect = parentRect;
    map = parentMap * RectTransform::PlainMatrix(t);
    for (Transform* child : t.children())
      Walk(*child, child->gameObject().GetComponent<RectTransform>(), rect, map, clipped, clip,
           tint, canvas, false);
    return;
  }

  RectTransform::Parts& parts = rt->parts();
  if (const Selectable* s = parts.selectable; s && s->enabled()) {
    tint = tint * s->currentTint();
    const float scale = s->currentScale();
    // Multiplied on the right, the scale acts in local space first: the control grows about its
    // pivot, and its children with it.
    if (scale != 1.0f) map = map * UiAffine::Scale({scale, scale});
  }
  const Rect bounds = map.Bounds(rect);

  Rect childClip = clip;
  bool childClipped = clipped;
  if (parts.mask && parts.mask->enabled()) {
    // Nested masks can only narrow the clip. It is built from axis-aligned bounds, so a rotated
    // mask clips to the box around it.
    childClip = clipped ? Intersect(clip, bounds) : bounds;
    childClipped = true;
  }

  const Outline* outline = parts.outline && parts.outline->enabled() ? parts.outline : nullptr;
  for (Graphic* g : parts.graphics) {
    if (!g->enabled()) continue;
    UiElement e;
    e.graphic = g;
    e.rectTransform = rt;
    e.canvas = canvas;
    e.outline = outline;
    e.toScreen = map;
    e.localRect = rect;
    e.screenRect = bounds;
    // The object's own mask clips its own graphics too, not just its children.
    e.clipped = childClipped;
    e.clip = childClip;
    e.tint = tint;
    elements_.push_back(e);
  }

  // Must run parallel to children(), as both are indexed by i; a null entry takes the plain-object
  // branch.
  const std::vector<RectTransform*>& kids = rt->ChildRects();
  const std::vector<Transform*>& children = t.children();
  for (size_t i = 0; i < children.size(); ++i)
    Walk(*children[i], kids[i], rect, map, childClipped, childClip, tint, canvas, false);
}

const UiElement* UiTree::Raycast(Vector2 screenPoint) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const UiElement& e = *it;
    if (!e.graphic->raycastTarget) continue;
    if (e.clipped && !e.clip.Contains(screenPoint)) continue;
    if (e.graphic->Raycast(e, screenPoint)) return &e;
  }
  return nullptr;
}
