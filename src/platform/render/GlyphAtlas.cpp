/*
 * Packs glyph bitmaps left to right into shelves of one shared image, bumping the revision after
 * each copy.
 */
#include "platform/render/GlyphAtlas.h"

#include <cstring>

GlyphAtlas& GlyphAtlas::Instance() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}

bool GlyphAtlas::Insert(const uint8_t* bitmap, int w, int h, int& x, int& y) {
  // Shelf packing: glyphs of one size class have similar heights, so waste is small.
  const int gap = 1;
  if (w + 2 > kWidth || h + 2 > kHeight) return false;
  // With shelfX_ at 1000, a glyph 30 wide needs 1031 columns, so it starts a new shelf below the
  // tallest glyph of this one.
  if (shelfX_ + w + gap > kWidth) {
    shelfY_ += shelfHeight_ + gap;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + gap > kHeight) return false;
  x = shelfX_;
  y = shelfY_;
  for (int row = 0; row < h; ++row)
    std::memcpy(&pixels_[static_cast<size_t>(y + row) * kWidth + x], bitmap + row * w, w);
  shelfX_ += w + gap;
  if (h > shelfHeight_) shelfHeight_ = h;
  ++revision_;
  return true;
}
