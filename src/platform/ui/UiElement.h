#pragma once
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/UiAffine.h"

class Canvas;
class Graphic;
class Outline;
class RectTransform;

// One graphic as the interface pass placed it this frame.
struct UiElement {
  Graphic* graphic = nullptr;
  RectTransform* rectTransform = nullptr;
  Canvas* canvas = nullptr;
  const Outline* outline = nullptr;
  // Local units (pivot origin) to screen pixels.
  UiAffine toScreen;
  Rect localRect;
  // Bounds on screen, pixels.
  Rect screenRect;
  // Set when a mask above clips the element to `clip` (screen pixels).
  bool clipped = false;
  Rect clip;
  // The tint of pressed or dimmed controls above it, multiplied down the tree.
  Color tint = Color::white();
};
