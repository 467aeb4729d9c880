/*
 * Draws a label from text that is parsed and laid out lazily. SetText only marks the caches stale;
 * Parse refreshes the visible characters and runs, LayoutFor builds or reuses the layout on top of
 * them, and Draw prints its segments with any shadow or rim. Segments hold byte ranges into the
 * visible text and indices into the runs, so all three must come from the same parse.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/render/Draw2D.h"
#include "platform/ui/Outline.h"
#include "platform/ui/UiElement.h"

Text::Text() {
  raycastTarget = false;
}

Text::Text(std::string text) : Text() {
  text_ = std::move(text);
}

void Text::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  parsed_ = false;
  layoutValid_ = false;
}

void Text::Parse() const {
  // Flipping richText also forces a new parse, as the same text then has other visible characters.
  if (parsed_ && parsedRich_ == richText) return;
  if (richText) {
    RichText::Parse(text_, visible_, runs_);
  } else {
    visible_ = text_;
    runs_.clear();
  }
  parsed_ = true;
  parsedRich_ = richText;
  layoutValid_ = false;
}

const std::string& Text::visibleText() const {
  Parse();
  return visible_;
}

const std::vector<TextRun>& Text::runs() const {
  Parse();
  return runs_;
}

TextLayout::Settings Text::SettingsFor(float size, float width, float height, float ppu) const {
  TextLayout::Settings s;
  // Only the glyph size is in pixels; width and height stay in label units.
  s.pixelSize = size * ppu;
  s.width = width;
  s.height = height;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  s.lineSpacing = lineSpacing;
  s.bold = bold;
  return s;
}

const TextLayout& Text::LayoutFor(float width, float height, float pixelsPerUnit) const {
  Parse();
  // Holds the settings the layout depends on; a new one must be added here or changes to it would
  // show stale text. Colour is absent, so fades do not rebuild the layout.
  Key key{width,       height,    pixelsPerUnit,      fontSize,         bestFitMinSize,
          lineSpacing, alignment, horizontalOverflow, verticalOverflow, bestFit,
          bold,        richText};
  if (layoutValid_ && key == key_) return layout_;
  key_ = key;
  layoutValid_ = true;
  usedSize_ = fontSize;
  layout_.Build(visible_, runs_, SettingsFor(fontSize, width, height, pixelsPerUnit));
  if (bestFit && !layout_.fits() && fontSize > bestFitMinSize) {
    // The largest whole size that fits, by bisection (fitting shrinks monotonically).
    int lo = static_cast<int>(std::ceil(bestFitMinSize));
    // The full size has just failed, so a whole fontSize of 20 starts the search at 19, while 20.5
    // starts at 20.
    int hi = static_cast<int>(std::floor(fontSize)) - (std::floor(fontSize) == fontSize ? 1 : 0);
    // If no size fits, the smallest one is used.
    int best = lo;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      layout_.Build(visible_, runs_,
                    SettingsFor(static_cast<float>(mid), width, height, pixelsPerUnit));
      if (layout_.fits()) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    usedSize_ = static_cast<float>(best);
    // The last size tried may have been one that failed, so build the chosen one again.
    layout_.Build(visible_, runs_, SettingsFor(usedSize_, width, height, pixelsPerUnit));
  }
  return layout_;
}

float Text::preferredWidth() const {
  Parse();
  // A separate layout leaves the cached one, and the size Draw uses, untouched.
  TextLayout probe;
  TextLayout::Settings s = SettingsFor(fontSize, 0, 0, 1);
  s.wrap = false;
  s.truncate = false;
  probe.Build(visible_, runs_, s);
  return probe.maxLineWidth();
}

void Text::Draw(const UiElement& e) const {
  const Rect& r = e.screenRect;
  const float ppu = e.toScreen.scaleY();
  if (ppu <= 0) return;
  const TextLayout& layout = LayoutFor(r.width, r.height, ppu);
  if (layout.segments().empty()) return;
  const Color base = Tinted(color, e);
  const float pixelSize = usedSize_ * ppu;
  auto boldOf = [&](int run) { return bold || (run >= 0 && runs_[run].bold); };
  const bool rim = e.outline && !e.outline->shadowOnly;
  Color rimColor;
  float rimPixels = 0;
  if (e.outline) {
    // The effect fades along with the text.
    const Color oc = e.outline->effectColor.WithAlpha(e.outline->effectColor.a * base.a);
    if (rim) {
      rimColor = oc;
      // Example: a distance of (1, -2) at 1.5 pixels per unit gives a rim of 3 pixels.
      rimPixels = std::fmax(std::fabs(e.outline->effectDistance.x),
                            std::fabs(e.outline->effectDistance.y)) *
                  ppu;
    } else {
      Vector2 offsets[4];
      e.outline->Offsets(offsets, ppu);
      // Shadows of all segments go down first, so none covers a neighbour's letters.
      for (const TextSegment& s : layout.segments())
        Draw2D::Text(std::string_view(visible_).substr(s.begin, s.end - s.begin),
                     {r.x + s.x + offsets[0].x, r.y + s.y + offsets[0].y}, pixelSize, oc,
                     boldOf(s.run));
    }
  }
  for (const TextSegment& s : layout.segments()) {
    Color c = base;
    if (s.run >= 0 && runs_[s.run].hasColor) {
      // A tag sets the colour; the label's alpha (fades) and the control's tint still apply.
      const Color tag = runs_[s.run].color;
      // Example: a tag alpha of 0.5 on a label at 0.5 gives 0.25 before the tint.
      c = Tinted(tag.WithAlpha(tag.a * color.a), e);
    }
    if (c.a <= 0) continue;
    const std::string_view piece = std::string_view(visible_).substr(s.begin, s.end - s.begin);
    if (rim) {
      Draw2D::TextOutline(piece, {r.x + s.x, r.y + s.y}, pixelSize, c, rimColor, rimPixels,
                          boldOf(s.run));
    } else {
      Draw2D::Text(piece, {r.x + s.x, r.y + s.y}, pixelSize, c, boldOf(s.run));
    }
  }
}
