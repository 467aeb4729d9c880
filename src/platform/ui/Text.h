#pragma once
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A label: the text (with <color=...> and <b> markup when richText) laid out in
// the element's rectangle. fontSize is in canvas units, so labels scale with
// the canvas. Labels are not raycast targets unless asked: a coin counter over
// the board must not swallow presses meant for the board.
class Text : public Graphic {
 public:
  Text();
  explicit Text(std::string text);

  float fontSize = 48;
  bool bold = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // Shrinks the size (never below bestFitMinSize) until the text fits the box.
  bool bestFit = false;
  float bestFitMinSize = 10;
  float lineSpacing = 1;
  bool richText = true;

  const std::string& text() const { return text_; }
  void SetText(std::string value);

  // The text without its markup, and its styled runs.
  const std::string& visibleText() const;
  const std::vector<TextRun>& runs() const;
  // The layout for a box of width x height pixels at pixelsPerUnit pixels per
  // canvas unit; recomputed only when something it depends on changed.
  const TextLayout& LayoutFor(float width, float height, float pixelsPerUnit) const;
  // The font size the last layout used (below fontSize after a best fit).
  float usedFontSize() const { return usedSize_; }
  // Width of the widest line without wrapping, canvas units, at fontSize.
  float preferredWidth() const;

  void Draw(const UiElement& element) const override;

 private:
  struct Key {
    float width = -1, height = -1, pixelsPerUnit = -1, fontSize = -1, minSize = -1,
          lineSpacing = -1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;
    bool bestFit = false, bold = false, richText = false;
    bool operator==(const Key&) const = default;
  };
  void Parse() const;
  TextLayout::Settings SettingsFor(float size, float width, float height, float ppu) const;

  std::string text_;
  mutable bool parsed_ = false;
  mutable bool parsedRich_ = false;
  mutable std::string visible_;
  mutable std::vector<TextRun> runs_;
  mutable bool layoutValid_ = false;
  mutable Key key_;
  mutable TextLayout layout_;
  mutable float usedSize_ = 0;
};
