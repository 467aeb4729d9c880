/*
 * Draws an image from its laid-out element: it tints the colour, rebuilds the unrotated rectangle
 * and its angle, optionally shrinks it to the picture's proportions, then draws the outline copies
 * and last the picture over them. Every copy goes through DrawOnce, so an outline takes the same
 * type, fill and sprite as the picture.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Outline.h"
#include "platform/ui/UiElement.h"

void Image::SetFillAmount(float amount) {
  fillAmount_ = Mathf::Clamp01(amount);
}

void Image::DrawOnce(const Rect& r, float angle, Color c) const {
  if (type == ImageType::Filled) {
    if (fillAmount_ <= 0) return;
    Draw2D::FilledQuad(r, c, sprite, fillAmount_, fillMethod, fillOrigin);
    return;
  }
  const Sprite* s = sprite;
  // Declared outside the if because s may point at it until the quad is drawn.
  Sprite stretched;
  if (s && type == ImageType::Simple && s->border > 0) {
    // A simple image stretches the whole picture, even a sliceable one.
    stretched = *s;
    stretched.border = 0;
    s = &stretched;
  }
  if (angle != 0) {
    Draw2D::RotatedQuad(r, angle, c, s);
  } else {
    Draw2D::Quad(r, c, s);
  }
}

void Image::Draw(const UiElement& e) const {
  const Color c = Tinted(color, e);
  if (c.a <= 0) return;
  Rect r = e.screenRect;
  float angle = 0;
  if (e.toScreen.rotated()) {
    // Draw the unrotated rectangle turned about its centre.
    const Vector2 centre = e.toScreen.Apply(e.localRect.center());
    const float w = e.localRect.width * e.toScreen.scaleX();
    const float h = e.localRect.height * e.toScreen.scaleY();
    r = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    angle = e.toScreen.angle();
  }
  if (preserveAspect && sprite && type != ImageType::Sliced) {
    // The u and v spans are fractions of the atlas, so its pixel size turns them into a true
    // aspect.
    const float spriteAspect =
        std::fabs(sprite->u1 - sprite->u0) * SpriteAtlas::kWidth /
        std::fmax(1e-6f, std::fabs(sprite->v1 - sprite->v0) * SpriteAtlas::kHeight);
    if (r.height > 0 && spriteAspect > 0) {
      const float rectAspect = r.width / r.height;
      // A square sprite in a 200 by 100 rectangle narrows to 100 and moves right by 50.
      if (rectAspect > spriteAspect) {
        const float w = r.height * spriteAspect;
        r.x += (r.width - w) * 0.5f;
        r.width = w;
      } else {
        const float h = r.width / spriteAspect;
        r.y += (r.height - h) * 0.5f;
        r.height = h;
      }
    }
  }
  if (e.outline) {
    Vector2 offsets[4];
    const int n = e.outline->Offsets(offsets, e.toScreen.scaleY());
    // Multiplying the alphas makes the outline fade with the graphic.
    const Color oc = e.outline->effectColor.WithAlpha(e.outline->effectColor.a * c.a);
    for (int i = 0; i < n; ++i)
      DrawOnce({r.x + offsets[i].x, r.y + offsets[i].y, r.width, r.height}, angle, oc);
  }
  DrawOnce(r, angle, c);
}
