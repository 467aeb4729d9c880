#pragma once
#include <string_view>
#include <vector>

#include "platform/ui/RichText.h"

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A piece of one line drawn with one style: the visible bytes [begin, end),
// the run that styles it, and the left end of its baseline relative to the
// box's lower-left corner, in pixels.
struct TextSegment {
  size_t begin = 0, end = 0;
  int run = -1;  // index into the runs; -1 when there are none
  float x = 0, y = 0;
  float width = 0;
};

// Lines of a label laid out in a box, measured with the interface font at a
// pixel size: words wrap at spaces, a word longer than the box breaks between
// characters, '\n' always breaks, and the block is aligned in the box.
class TextLayout {
 public:
  struct Settings {
    float pixelSize = 32;
    float width = 0, height = 0;  // the box, pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;      // else lines run past the right edge
    bool truncate = true;  // else lines run past the bottom (the first always shows)
    float lineSpacing = 1;
    bool bold = true;
  };

  void Build(std::string_view visible, const std::vector<TextRun>& runs, const Settings& settings);

  const std::vector<TextSegment>& segments() const { return segments_; }
  int lineCount() const { return shownLines_; }
  float maxLineWidth() const { return maxLineWidth_; }
  float blockHeight() const { return blockHeight_; }
  // All of it shows inside the box: no line cut off, no word broken, no line too wide.
  bool fits() const { return fits_; }

 private:
  struct Piece {
    size_t begin, end;
    int run;
    float width;
  };
  struct Line {
    size_t firstPiece, pieceCount;
    float width;
  };
  float Measure(size_t begin, size_t end);
  void AddRange(size_t begin, size_t end);
  void EndLine();
  bool BoldAt(int run) const;

  std::string_view text_;
  const std::vector<TextRun>* runs_ = nullptr;
  Settings s_;
  std::vector<Piece> pieces_;
  std::vector<Line> lines_;
  std::vector<TextSegment> segments_;
  size_t lineStart_ = 0;
  float lineWidth_ = 0;
  int shownLines_ = 0;
  float maxLineWidth_ = 0, blockHeight_ = 0;
  bool brokeWord_ = false;
  bool fits_ = true;
};
