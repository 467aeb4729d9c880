#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/UiAffine.h"

class Canvas;
class GameObject;
class Graphic;
class Outline;
class RectMask;
class Selectable;

enum class RectAxis { Horizontal, Vertical };

// The screen rectangle of an interface element, laid out against its parent's
// rectangle. Units are canvas units (the 1080 x 1920 portrait reference on a
// screen canvas), y up, origin at the pivot. Anchors are fractions of the parent
// rectangle; where they coincide the element keeps its size, where they differ
// it stretches with the parent by sizeDelta more than the anchored area.
//
// The object's Transform follows the layout: its local x, y is the pivot's place
// in the parent's local space, so a screen canvas's elements have world positions
// in pixels. Moving the Transform directly (a joystick knob under the finger) is
// taken back into anchoredPosition. The local scale and the rotation about z
// apply to the element and its subtree (panels that pop, spinning rays).
class RectTransform : public Component {
 public:
  RectTransform();
  ~RectTransform() override;

  // The object's rectangle, added when it has none yet.
  static RectTransform& Of(GameObject& go);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Edges relative to the anchors (lower-left and upper-right corner offsets).
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Makes the rectangle `size` long on one axis, whatever its anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);

  // The rectangle in its own local units, relative to the pivot.
  Rect rect() const;
  // The rectangle on screen in pixels (bounds, when rotated); empty when its
  // canvas is not on screen (a world canvas behind the camera).
  Rect WorldRect() const;
  // Local units (pivot origin) to screen pixels; false when not on screen.
  bool LocalToScreen(UiAffine& out) const;
  bool ScreenToLocal(Vector2 screenPoint, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;
  // The outermost canvas above (or on) this object; null outside any canvas.
  Canvas* rootCanvas() const;

  // ---- layout (the interface pass and the setters use these)
  Rect ComputeRect(const Rect& parentRect) const;
  Vector2 ComputeLocalPosition(const Rect& parentRect) const;
  // Writes the layout's local position into the Transform.
  void ApplyLayout(const Rect& parentRect);
  // This element's own map from local units to its parent's local units.
  UiAffine LocalMatrix(Vector2 localPosition) const;
  // The same for an object without a rectangle inside a canvas.
  static UiAffine PlainMatrix(const Transform& t);
  // The rectangle of the parent the layout is computed against, and its map to
  // the screen. False when off screen.
  static bool Resolve(const Transform& t, Rect& rectOut, UiAffine& toScreen);

  // The interface parts on this object, in the order they were added. The parts
  // enter and leave themselves, so the per-frame pass finds them without
  // searching the object's components.
  struct Parts {
    std::vector<Graphic*> graphics;
    Selectable* selectable = nullptr;
    const Outline* outline = nullptr;
    const RectMask* mask = nullptr;
  };
  Parts& parts() { return parts_; }
  // The children's rectangles in child order (null for a child without one).
  const std::vector<RectTransform*>& ChildRects();

 private:
  void AdoptTransformMove() const;
  void Relayout();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  // The local x, y last written to the Transform; a difference is a direct move.
  mutable Vector2 writtenLocal_;

  Parts parts_;
  // Child lookups are cached while the children and the set of rectangles stay the same.
  static inline uint64_t rectsVersion_ = 0;
  uint64_t childCacheVersion_ = ~0ull;
  std::vector<Transform*> cachedChildren_;
  std::vector<RectTransform*> childRects_;
};
