#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UiAffine.h"
#include "platform/ui/UiElement.h"

class Canvas;
class RectTransform;
class Scene;
class Transform;

// The interface as it stands this frame: every canvas of the scene laid out
// from its root down, and every visible graphic listed in draw order (world
// canvases, far before near, then screen canvases by sortingOrder; within a
// canvas in hierarchy order, an object before its children). The last drawn is
// the top-most, so presses search the list from its end.
class UiTree {
 public:
  // `forPresses` builds only what presses search: the canvases that take presses.
  void Build(Scene& scene, bool forPresses = false);
  const std::vector<UiElement>& elements() const { return elements_; }
  // The top-most raycast target under a screen point, or null.
  const UiElement* Raycast(Vector2 screenPoint) const;

 private:
  struct Root {
    Canvas* canvas;
    UiAffine toScreen;
    float depth;
  };
  void Walk(Transform& t, RectTransform* rt, const Rect& parentRect, const UiAffine& parentMap,
            bool clipped, const Rect& clip, Color tint, Canvas* canvas, bool isRoot);

  std::vector<UiElement> elements_;
  std::vector<Root> roots_;
};
