#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

// A stretch of a label's visible characters with one style.
struct TextRun {
  size_t begin = 0, end = 0;  // byte range in the visible text
  bool hasColor = false;      // false: the label's own colour
  Color color;
  bool bold = false;  // inside <b>...</b>
  bool operator==(const TextRun&) const = default;
};

// The label markup: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (also with
// the value in quotes) closed by </color>, and <b>...</b>; tags nest. Anything
// that is not such a tag, or closes a tag that is not open, stays visible text,
// so a typo shows on screen instead of swallowing the label. An open tag left
// unclosed styles the rest of the text.
class RichText {
 public:
  // Splits `source` into its visible characters and their runs (in order,
  // covering the visible text; adjacent runs differ in style).
  static void Parse(std::string_view source, std::string& visible, std::vector<TextRun>& runs);
  // "#RRGGBB", "#RRGGBBAA" or a colour name (aqua, black, blue, brown, cyan,
  // darkblue, fuchsia, green, grey, gray, lightblue, lime, magenta, maroon, navy,
  // olive, orange, purple, red, silver, teal, white, yellow), any letter case.
  static bool ParseColor(std::string_view value, Color& out);
};
