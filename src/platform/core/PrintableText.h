#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A text quoted in a one-line message (a path, a key out of a file): printable ASCII and
// well-formed UTF-8 stay as they are, every other byte becomes \xNN, so a newline or an escape
// sequence in a folder name cannot split the line or reach the terminal. Past `limit` bytes
// the text is cut and ends with "...". Header-only: the store and the analytics sink use it
// without linking the core library.
inline std::string PrintableText(std::string_view text, std::size_t limit = 4096) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // Length of the well-formed UTF-8 sequence at i (2 to 4 bytes), or 0.
  const auto utf8Length = [&](std::size_t i) -> std::size_t {
    const unsigned char b = byte(i);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no UTF-16 surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return 0;
    }
    if (i + n > text.size() || byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (out.size() >= limit) return out + "...";
    const unsigned char c = byte(i);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? utf8Length(i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    }
  }
  return out;
}
