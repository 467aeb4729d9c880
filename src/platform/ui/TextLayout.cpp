/*
 * Splits visible text into words, packs them into lines of pieces measured through Draw2D, then
 * places the lines in the box and joins neighbouring pieces into segments. Build sets the text,
 * runs and settings first, because Measure, AddRange and EndLine all read them from members. Only
 * a view of the text and a pointer to the runs are kept, so both must outlive any use of them
 * here.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Draw2D.h"

namespace {

constexpr float kSlack = 0.01f;  // pixels; measuring is not exact to the last bit

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Length of the UTF-8 character starting at `i`.
size_t CharLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xE2 >> 4 is 0xE, so 3 bytes. A stray continuation byte counts
  // as 1, so callers always move forward, and the min below keeps a cut-off sequence inside the
  // text.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}

}  // namespace

bool TextLayout::BoldAt(int run) const {
  if (s_.bold) return true;
  return run >= 0 && (*runs_)[run].bold;
}

// Calls fn(begin, end, run) for each part of [begin, end) inside one run.
template <class Fn>
static void ForEachRunPart(const std::vector<TextRun>& runs, size_t begin, size_t end, Fn fn) {
  if (runs.empty()) {
    fn(begin, end, -1);
    return;
  }
  for (size_t r = 0; r < runs.size() && begin < end; ++r) {
    const TextRun& run = runs[r];
    // Relies on the runs being in ascending order. With runs [0,4) and [4,9), the range [2,6)
    // yields (2,4,0) and (4,6,1).
    if (run.end <= begin) continue;
    const size_t b = std::max(begin, run.begin), e = std::min(end, run.end);
    if (b < e) fn(b, e, static_cast<int>(r));
    if (run.end >= end) break;
  }
}

float TextLayout::Measure(size_t begin, size_t end) {
  float w = 0;
  ForEachRunPart(*runs_, begin, end, [&](size_t b, size_t e, int run) {
    w += Draw2D::TextWidth(text_.substr(b, e - b), s_.pixelSize, BoldAt(run));
  });
  return w;
}

void TextLayout::AddRange(size_t begin, size_t end) {
  ForEachRunPart(*runs_, begin, end, [&](size_t b, size_t e, int run) {
    const float w = Draw2D::TextWidth(text_.substr(b, e - b), s_.pixelSize, BoldAt(run));
    pieces_.push_back({b, e, run, w});
    lineWidth_ += w;
  });
}

// A line without pieces is recorded too, so blank lines take up height: "a\n" gives two lines.
void TextLayout::EndLine() {
  lines_.push_back({lineStart_, pieces_.size() - lineStart_, lineWidth_});
  lineStart_ = pieces_.size();
  lineWidth_ = 0;
}

void TextLayout::Build(std::string_view visible, const std::vector<TextRun>& runs,
                       const Settings& settings) {
  text_ = visible;
  runs_ = &runs;
  s_ = settings;
  pieces_.clear();
  lines_.clear();
  segments_.clear();
  lineStart_ = 0;
  lineWidth_ = 0;
  brokeWord_ = false;
  maxLineWidth_ = 0;
  blockHeight_ = 0;
  shownLines_ = 0;
  fits_ = true;
  // Empty text has no lines and counts as fitting.
  if (visible.empty()) return;

  const float limit = s_.width + kSlack;
  bool lineHasContent = false;
  bool atHardStart = true;  // leading spaces of a paragraph are kept, those after a wrap are not
  size_t spaceBegin = 0, spaceEnd = 0;
  size_t i = 0;
  const size_t n = visible.size();
  while (i < n) {
    const char c = visible[i];
    if (c == '\n') {
      EndLine();
      lineHasContent = false;
      atHardStart = true;
      // Spaces waiting before a newline are dropped, so they don't shift centred or right-aligned
      // lines.
      spaceBegin = spaceEnd = 0;
      ++i;
      continue;
    }
    if (IsSpace(c)) {
      size_t j = i;
      while (j < n && IsSpace(visible[j])) ++j;
      // Spaces are only remembered here; they join the line once a following word is known to stay
      // on it.
      spaceBegin = i;
      spaceEnd = j;
      i = j;
      continue;
    }
    size_t j = i;
    while (j < n && visible[j] != '\n' && !IsSpace(visible[j])) ++j;
    const float wordWidth = Measure(i, j);
    float spaceWidth = spaceEnd > spaceBegin ? Measure(spaceBegin, spaceEnd) : 0;
    // With a limit near 100, a line of 60, a space of 5 and a word of 40 make 105, so the word
    // starts a new line and the space is dropped.
    if (s_.wrap && lineHasContent && lineWidth_ + spaceWidth + wordWidth > limit) {
      EndLine();
      lineHasContent = false;
      atHardStart = false;
      spaceBegin = spaceEnd = 0;
    }
    if (spaceEnd > spaceBegin && (lineHasContent || atHardStart)) AddRange(spaceBegin, spaceEnd);
    spaceBegin = spaceEnd = 0;
    // A paragraph's leading spaces already count in lineWidth_, so an indented word is broken when
    // indent and word together pass the limit.
    if (s_.wrap && wordWidth > limit - lineWidth_) {
      // Too long for any line: break between characters, at least one per line.
      size_t k = i;
      while (k < j) {
        size_t m = k + CharLength(visible, k);
        while (m < j) {
          const size_t next = m + CharLength(visible, m);
          if (lineWidth_ + Measure(k, next) > limit) break;
          m = next;
        }
        AddRange(k, m);
        k = m;
        // The last part leaves its line open, so the next word can follow it.
        if (k < j) {
          EndLine();
          brokeWord_ = true;
        }
      }
    } else {
      AddRange(i, j);
    }
    lineHasContent = true;
    atHardStart = false;
    i = j;
  }
  EndLine();

  // Vertical placement.
  const float natural = Draw2D::LineHeight(s_.pixelSize);
  const float step = natural * s_.lineSpacing;
  const float ascent = Draw2D::Ascent(s_.pixelSize);
  int shown = static_cast<int>(lines_.size());
  if (s_.truncate && shown > 1 && step > 0) {
    // n lines need natural + (n - 1) * step. A height of 100 with natural 40 and step 30 gives
    // floor(60.01 / 30) + 1 = 3 lines.
    const int fitting = static_cast<int>(std::floor((s_.height - natural + kSlack) / step)) + 1;
    shown = std::clamp(fitting, 1, shown);
  }
  shownLines_ = shown;
  blockHeight_ = (shown - 1) * step + natural;
  // Depends on the order of TextAnchor: MiddleRight is 5, so column 2 and row 1.
  const int column = static_cast<int>(s_.alignment) % 3;
  const int row = static_cast<int>(s_.alignment) / 3;
  // y grows upwards from the box's lower edge. A block of 40 centred in a box of 100 has its top
  // at 70 and its bottom at 30.
  const float top = row == 0   ? s_.height
                    : row == 1 ? (s_.height + blockHeight_) * 0.5f
                               : blockHeight_;

  for (int l = 0; l < shown; ++l) {
    const Line& line = lines_[l];
    maxLineWidth_ = std::max(maxLineWidth_, line.width);
    float x = column == 0   ? 0
              : column == 1 ? (s_.width - line.width) * 0.5f
                            : s_.width - line.width;
    const float y = top - ascent - l * step;
    for (size_t p = line.firstPiece; p < line.firstPiece + line.pieceCount; ++p) {
      const Piece& piece = pieces_[p];
      // The firstPiece test keeps lines apart: the halves of a broken word touch and may share a
      // run, yet need separate positions.
      if (!segments_.empty() && p != line.firstPiece && segments_.back().run == piece.run &&
          segments_.back().end == piece.begin) {
        segments_.back().end = piece.end;
        segments_.back().width += piece.width;
      } else {
        segments_.push_back({piece.begin, piece.end, piece.run, x, y, piece.width});
      }
      x += piece.width;
    }
  }
  // Lines cut off by truncation count towards the width as well.
  for (const Line& line : lines_) maxLineWidth_ = std::max(maxLineWidth_, line.width);
  fits_ = shown == static_cast<int>(lines_.size()) && !brokeWord_ && maxLineWidth_ <= limit &&
          blockHeight_ <= s_.height + kSlack;
}
