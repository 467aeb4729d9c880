#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

// Immediate text over everything (the frame-time display): a label asked for
// in a frame is drawn at the end of that frame's interface and then forgotten.
class DebugOverlay {
 public:
  struct Entry {
    std::string text;
    Vector2 topLeft;  // upper-left corner, screen pixels (origin bottom-left)
    float pixelSize = 0;
    Color color;
  };

  // Lines split at '\n' go downwards from `topLeft`.
  static void Label(std::string_view text, Vector2 topLeft, float pixelSize, Color color);
  // The labels of the current frame.
  static std::span<const Entry> pending();
  static void Draw();
  static void Clear() { count_ = 0; }

 private:
  static void DropOld();
  // Entries are reused from frame to frame, so a label every frame does not allocate.
  static inline std::vector<Entry> entries_;
  static inline size_t count_ = 0;
  static inline int frame_ = -1;
};
