#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"

// The interface pictures, drawn by code into one RGBA image. The layout (where
// each sprite sits) is known at once, so Sprite::Get works headless; the pixels
// are painted only when the renderer first asks for them.
class SpriteAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 512;
  static constexpr int kCell = 136;        // slot pitch in pixels
  static constexpr int kSpriteSize = 128;  // drawing area inside a slot
  static constexpr int kRoundedSize = 64;  // the 9-sliced panel is smaller than its slot
  static constexpr int kRoundedRadius = 22;

  static const Sprite* Find(std::string_view name);
  static const std::vector<std::string_view>& Names();
  // RGBA8, kWidth x kHeight, row 0 at v = 0.
  static const std::vector<uint8_t>& Pixels();
  // Pixel rectangle of a sprite in the atlas.
  static void PixelRegion(const Sprite& s, int& x, int& y, int& w, int& h);
};
