/*
 * Loads the two interface fonts through stb_truetype and hands out their metrics, glyph pictures
 * and decoded UTF-8. Get() loads a font on first request; GetGlyph() then caches metrics per code
 * point, and GetBakedGlyph() adds a picture to the same entry when drawing first needs it.
 * Measuring therefore never touches the atlas.
 */
#include "platform/render/Font.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/render/GlyphAtlas.h"

namespace {
constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

struct Font::Impl {
  // info points into these bytes, so they must stay unchanged for as long as it is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

// Defined here because destroying impl_ needs the complete Impl.
Font::~Font() = default;

Font* Font::Get(bool bold) {
  struct Slot {
    std::unique_ptr<Font> font;
    bool tried = false;
  };
  static Slot slots[2];
  Slot& s = slots[bold ? 1 : 0];
  if (!s.tried) {
    // Set before loading, so a missing file is tried and warned about only once.
    s.tried = true;
    std::unique_ptr<Font> f(new Font());
    const char* path = bold ? kBoldPath : kRegularPath;
    if (f->Load(path))
      s.font = std::move(f);
    else
      Debug::LogWarning(std::string("font: cannot read ") + path +
                        " (install fonts-dejavu-core); text is measured roughly");
  }
  return s.font.get();
}

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  impl_ = std::make_unique<Impl>();
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (impl_->data.empty()) return false;
  const int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) return false;
  int a, d, g;
  stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
  ascent_ = static_cast<float>(a);
  descent_ = static_cast<float>(d);
  lineGap_ = static_cast<float>(g);
  // The em size: the scale mapping one em to one pixel, inverted.
  unitsPerEm_ = 1.0f / stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.0f);
  return true;
}

float Font::ScaleFor(float pixelSize) const {
  return pixelSize / unitsPerEm_;
}

// References stay valid as the cache grows, since unordered_map does not move its elements;
// callers keep the previous glyph for kerning. A character the font lacks gets glyph index 0.
const Font::Glyph& Font::GetGlyph(uint32_t codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  g.index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
  int adv, lsb;
  stbtt_GetGlyphHMetrics(&impl_->info, g.index, &adv, &lsb);
  g.advance = static_cast<float>(adv);
  return glyphs_.emplace(codepoint, g).first->second;
}

const Font::Glyph& Font::GetBakedGlyph(uint32_t codepoint) {
  Glyph& g = const_cast<Glyph&>(GetGlyph(codepoint));
  if (g.baked) return g;
  // Set before the outcome is known, so a blank or a glyph refused by a full atlas is not baked
  // again on each draw.
  g.baked = true;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  const float scale = ScaleFor(kBakeSize);
  // Edge at 128; each pixel of distance moves the value by 128 / padding.
  unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, scale, g.index, kBakePadding, 128,
                                         128.0f / kBakePadding, &w, &h, &xoff, &yoff);
  if (!sdf) return g;  // a blank (space)
  int x = 0, y = 0;
  if (GlyphAtlas::Instance().Insert(sdf, w, h, x, y)) {
    g.hasPicture = true;
    g.atlasX = x;
    g.atlasY = y;
    g.width = w;
    g.height = h;
    g.offsetX = static_cast<float>(xoff);
    g.offsetY = static_cast<float>(yoff);
  } else {
    static bool warned = false;
    if (!warned) Debug::LogWarning("font: glyph atlas is full; some characters are not drawn");
    warned = true;
  }
  stbtt_FreeSDF(sdf, nullptr);
  return g;
}

float Font::Kerning(const Glyph& a, const Glyph& b) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, a.index, b.index));
}

// pos must lie inside the text. The lead byte gives the length and each following byte adds six
// bits: E2 82 AC goes 0x2, 0x82, 0x20AC. A malformed sequence moves pos by one byte only, so a
// valid character right after it is still read.
uint32_t Font::NextCodepoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t c = byte(pos);
  int extra;
  uint32_t cp;
  if (c < 0x80) {
    ++pos;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + extra >= s.size()) {  // cut short by the end of the text
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t cc = byte(pos + i);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is
  // refused.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}
