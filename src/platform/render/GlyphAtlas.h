#pragma once
#include <cstdint>
#include <vector>

// One-channel image holding the signed-distance glyphs of both interface fonts.
// Glyphs are added as text needs them; `revision` tells the renderer to upload.
class GlyphAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 1024;

  static GlyphAtlas& Instance();
  // Copies a w x h bitmap (rows top-down) in; false when the atlas is full.
  bool Insert(const uint8_t* bitmap, int w, int h, int& x, int& y);
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t revision() const { return revision_; }

 private:
  GlyphAtlas();
  std::vector<uint8_t> pixels_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  uint64_t revision_ = 1;
};
