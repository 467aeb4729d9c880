#pragma once
#include <string_view>

#include "platform/render/Draw2D.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

enum class ImageType {
  Simple,  // the picture stretched over the rectangle
  Sliced,  // corners kept, edges and middle stretched (rounded panels)
  Filled,  // only fillAmount of it drawn (health bars, cooldown rings, lines)
};

// A coloured rectangle, or a picture of the sprite atlas tinted by `color`.
class Image : public Graphic {
 public:
  const Sprite* sprite = nullptr;  // null: a flat colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts: 0 left / bottom / top (radial), 1 right / top.
  int fillOrigin = 0;
  // Keeps the picture's proportions, centred in the rectangle.
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1].
  void SetFillAmount(float amount);
  // Picks a sprite by name; unknown names leave a flat colour.
  void SetSprite(std::string_view name) { sprite = Sprite::Get(name); }

  void Draw(const UiElement& element) const override;

 private:
  void DrawOnce(const Rect& r, float angle, Color c) const;
  float fillAmount_ = 1;
};
