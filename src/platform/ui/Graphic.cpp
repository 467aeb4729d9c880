/*
 * Enters each graphic in its object's rectangle on construction, takes it out on destruction, and
 * supplies the default hit test and tint.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiElement.h"

Graphic::Graphic() : home_(RectTransform::Of(gameObject())) {
  home_->parts().graphics.push_back(this);
}

Graphic::~Graphic() {
  if (RectTransform* r = home_.get()) std::erase(r->parts().graphics, this);
}

RectTransform& Graphic::rectTransform() const {
  if (RectTransform* r = home_.get()) return *r;
  return RectTransform::Of(gameObject());
}

bool Graphic::Raycast(const UiElement& element, Vector2 screenPoint) const {
  if (!element.screenRect.Contains(screenPoint)) return false;
  // The screenRect test settles an unrotated element; a turned one is tested again in its own
  // local units.
  if (!element.toScreen.rotated()) return true;
  UiAffine inverse;
  if (!element.toScreen.Inverse(inverse)) return false;
  return element.localRect.Contains(inverse.Apply(screenPoint));
}

Color Graphic::Tinted(Color c, const UiElement& element) {
  return c * element.tint;
}
