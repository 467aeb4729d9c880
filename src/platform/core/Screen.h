#pragma once

// The drawable size in pixels (origin bottom-left, y up). Hosts set it; the
// headless host uses the size it was given (720 x 1280 by default).
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static float aspect() { return height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f; }
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 720;
  static inline int height_ = 1280;
};
