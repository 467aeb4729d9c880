#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// One of the interface fonts (DejaVu Sans, regular or bold). Metrics come from
// the font file alone, so measuring text works without a GL context; glyph
// pictures are baked as signed distances into the GlyphAtlas on first use.
class Font {
 public:
  // Glyph pictures are baked at this em size and scaled for drawing.
  static constexpr float kBakeSize = 48.0f;
  static constexpr int kBakePadding = 6;

  struct Glyph {
    int index = 0;      // in the font file
    float advance = 0;  // font units
    bool baked = false;
    bool hasPicture = false;  // false for blanks (and when the atlas is full)
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // atlas pixels
    float offsetX = 0, offsetY = 0;  // bake pixels from the pen, y down to the top row
  };

  // Null when the font file cannot be read (text then measures by a fallback).
  static Font* Get(bool bold);
  // Reads the next code point of UTF-8 text at `pos` and advances it; malformed
  // bytes read as U+FFFD one byte at a time.
  static uint32_t NextCodepoint(std::string_view utf8, size_t& pos);

  float ScaleFor(float pixelSize) const;    // font units to pixels at an em of pixelSize
  float ascent() const { return ascent_; }  // font units
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  const Glyph& GetGlyph(uint32_t codepoint);
  // Bakes the glyph's picture if that has not happened yet.
  const Glyph& GetBakedGlyph(uint32_t codepoint);
  float Kerning(const Glyph& a, const Glyph& b) const;  // font units

  ~Font();

 private:
  struct Impl;
  Font() = default;
  bool Load(const std::string& path);

  std::unique_ptr<Impl> impl_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0, unitsPerEm_ = 2048;
  std::unordered_map<uint32_t, Glyph> glyphs_;
};
