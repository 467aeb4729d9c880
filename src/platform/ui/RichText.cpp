/*
 * Splits marked-up text into the characters to show and the runs that style them. Parse scans for
 * colour and bold tags, keeping a stack of open colours and a count of open bolds; the text
 * between tags goes through Emit with the style in force there. The two are tracked apart, so
 * their tags may overlap. Run positions are byte offsets into the visible string, not the source.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <cstdint>

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgba;
};

constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFFFF},    {"black", 0x000000FF},     {"blue", 0x0000FFFF},
    {"brown", 0xA52A2AFF},   {"cyan", 0x00FFFFFF},      {"darkblue", 0x0000A0FF},
    {"fuchsia", 0xFF00FFFF}, {"green", 0x008000FF},     {"grey", 0x808080FF},
    {"gray", 0x808080FF},    {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},    {"navy", 0x000080FF},
    {"olive", 0x808000FF},   {"orange", 0xFFA500FF},    {"purple", 0x800080FF},
    {"red", 0xFF0000FF},     {"silver", 0xC0C0C0FF},    {"teal", 0x008080FF},
    {"white", 0xFFFFFFFF},   {"yellow", 0xFFFF00FF},
};

// The casts are needed because std::tolower is undefined for negative values other than EOF, which
// a plain char may hold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Style {
  bool hasColor = false;
  Color color;
  bool bold = false;
  bool operator==(const Style&) const = default;
};

// Appends visible text with a style, merging with the previous run when equal.
void Emit(std::string_view text, const Style& s, std::string& visible, std::vector<TextRun>& runs) {
  if (text.empty()) return;
  const size_t begin = visible.size();
  visible.append(text);
  if (!runs.empty()) {
    TextRun& last = runs.back();
    // Bold closed and reopened between two words thus yields one run, not two.
    if (last.end == begin && last.hasColor == s.hasColor && last.bold == s.bold &&
        (!s.hasColor || last.color == s.color)) {
      last.end = visible.size();
      return;
    }
  }
  runs.push_back({begin, visible.size(), s.hasColor, s.hasColor ? s.color : Color(), s.bold});
}

}  // namespace

bool RichText::ParseColor(std::string_view value, Color& out) {
  // The size check keeps a lone quote from counting as both its own opening and closing quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') {
    const std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    uint32_t v = 0;
    for (char c : hex) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      // Each digit takes four bits, so eight digits exactly fill v and none is shifted out.
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    out = Color::Hex(v, hex.size() == 8);
    return true;
  }
  for (const NamedColor& n : kNamedColors) {
    if (EqualsIgnoreCase(value, n.name)) {
      out = Color::Hex(n.rgba, true);
      return true;
    }
  }
  return false;
}

// The source must not view the visible string, which is cleared before the source is read.
void RichText::Parse(std::string_view source, std::string& visible, std::vector<TextRun>& runs) {
  visible.clear();
  runs.clear();
  std::vector<Color> colors;  // open <color> tags, innermost last
  int boldDepth = 0;
  auto current = [&]() {
    Style s;
    if (!colors.empty()) {
      s.hasColor = true;
      s.color = colors.back();
    }
    s.bold = boldDepth > 0;
    return s;
  };

  size_t textStart = 0;
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = source.find('>', i + 1);
    if (close == std::string_view::npos) break;  // no tag can end: the rest is text
    const std::string_view tag = source.substr(i + 1, close - i - 1);
    bool recognised = false;
    Color parsed;
    enum { None, OpenColor, CloseColor, OpenBold, CloseBold } kind = None;
    if (tag.size() > 6 && EqualsIgnoreCase(tag.substr(0, 6), "color=")) {
      // A colour that does not parse leaves kind at None, so the tag stays in the text as written.
      if (ParseColor(tag.substr(6), parsed)) kind = OpenColor;
    } else if (EqualsIgnoreCase(tag, "/color")) {
      // A closing tag with no open colour is shown as text, which also keeps pop_back off an empty
      // stack.
      if (!colors.empty()) kind = CloseColor;
    } else if (EqualsIgnoreCase(tag, "b")) {
      kind = OpenBold;
    } else if (EqualsIgnoreCase(tag, "/b")) {
      if (boldDepth > 0) kind = CloseBold;
    }
    recognised = kind != None;
    if (!recognised) {
      // Not markup: the '<' is a character; look for a tag after it.
      ++i;
      continue;
    }
    // Must come before the switch: the text ahead of the tag belongs to the style before the tag
    // changes it.
    Emit(source.substr(textStart, i - textStart), current(), visible, runs);
    switch (kind) {
      case OpenColor:
        colors.push_back(parsed);
        break;
      case CloseColor:
        colors.pop_back();
        break;
      case OpenBold:
        ++boldDepth;
        break;
      case CloseBold:
        --boldDepth;
        break;
      case None:
        break;
    }
    i = close + 1;
    textStart = i;
  }
  // Flushes what follows the last tag, or the whole source if it had none; tags left open simply
  // apply to the end.
  Emit(source.substr(textStart), current(), visible, runs);
}
