#pragma once
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/render/Sprite.h"

enum class FillMethod { Horizontal, Vertical, Radial360 };

// Immediate screen-space drawing in pixels (origin bottom-left), queued in call
// order and flushed after the 3D scene. Without a GL context (headless) drawing
// is a no-op but text measuring still works, so layout is the same everywhere.
class Draw2D {
 public:
  static void Quad(const Rect& r, Color c, const Sprite* sprite = nullptr);
  // Partially filled quad (health bars, cooldown rings); origin 0 = left/bottom/top.
  static void FilledQuad(const Rect& r, Color c, const Sprite* sprite, float fillAmount,
                         FillMethod method, int origin = 0);
  // Rotated about its centre, degrees counter-clockwise.
  static void RotatedQuad(const Rect& r, float degrees, Color c, const Sprite* sprite = nullptr);
  // DejaVu Sans (Bold when bold); `position` is the left end of the baseline.
  static void Text(std::string_view utf8, Vector2 position, float pixelSize, Color c,
                   bool bold = true);
  // Text with a coloured rim of outlinePixels around every glyph (readable on the 3D view).
  static void TextOutline(std::string_view utf8, Vector2 position, float pixelSize, Color c,
                          Color outline, float outlinePixels, bool bold = true);
  // Text may hold '\n': lines go down by LineHeight; the width is the widest line's.
  static float TextWidth(std::string_view utf8, float pixelSize, bool bold = true);
  static float Ascent(float pixelSize);
  static float LineHeight(float pixelSize);
  static void PushClip(const Rect& r);
  static void PopClip();
};
