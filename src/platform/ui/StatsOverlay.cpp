/*
 * Formats the last second's frame statistics into a stack buffer and draws them as lines of text
 * on a dark plate. Draw calls Format, measures the lines to size the plate, then walks the same
 * text again to print it. No state is kept between calls.
 */
#include "platform/ui/StatsOverlay.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/core/FrameStats.h"
#include "platform/render/Draw2D.h"

int StatsOverlay::Format(char* out, int capacity) {
  const FrameStats::Window w = FrameStats::LastSecond();
  const double total = w.mean.logic + w.mean.physics + w.mean.render;
  const int n =
      std::snprintf(out, static_cast<size_t>(capacity),
                    "last second: %d frames, %.2f ms a frame\n"
                    "logic    %6.2f ms  worst %6.2f\n"
                    "physics  %6.2f ms  worst %6.2f\n"
                    "render   %6.2f ms  worst %6.2f\n"
                    "draw calls %.0f  triangles %.1fk  instances %.0f\n"
                    "allocations %.2f a frame (+%.2f in Bullet)",
                    w.frames, total, w.mean.logic, w.worst.logic, w.mean.physics, w.worst.physics,
                    w.mean.render, w.worst.render, w.drawCalls, w.triangles / 1000.0, w.instances,
                    w.allocationsPerFrame, w.libraryAllocationsPerFrame);
  // snprintf reports the length it wanted, or a negative number on error; clamping gives what the
  // buffer really holds, so 600 wanted in 512 returns 511. The capacity must be at least 1.
  return std::clamp(n, 0, capacity - 1);
}

void StatsOverlay::Draw(int screenWidth, int screenHeight) {
  (void)screenWidth;
  char text[512];
  const int length = Format(text, sizeof text);
  const float size = std::max(12.0f, static_cast<float>(screenHeight) * 0.016f);
  const float step = Draw2D::LineHeight(size);
  // Below the match's top bar, on a dark plate so it reads over sky and ground alike.
  const float left = size * 0.5f, top = static_cast<float>(screenHeight) * 0.80f;
  std::string_view rest(text, static_cast<size_t>(length));
  float widest = 0;
  int lines = 0;
  for (std::string_view s = rest;; ++lines) {
    const size_t nl = s.find('\n');
    widest = std::max(widest, Draw2D::TextWidth(s.substr(0, nl), size, false));
    if (nl == std::string_view::npos) {
      // The break skips the loop's own increment, so the last line is counted here: five line
      // breaks make six lines.
      ++lines;
      break;
    }
    s = s.substr(nl + 1);
  }
  const float pad = size * 0.4f;
  Draw2D::Quad({left - pad, top - step * static_cast<float>(lines) - pad, widest + 2 * pad,
                step * static_cast<float>(lines) + 2 * pad},
               Color(0, 0, 0, 0.6f));
  // Text is placed by its baseline and y grows upwards, so the first line sits one ascent below
  // the top and later ones step down.
  float baseline = top - Draw2D::Ascent(size);
  while (true) {
    const size_t nl = rest.find('\n');
    Draw2D::Text(rest.substr(0, nl), {left, baseline}, size, Color(1, 1, 0.75f, 1), false);
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
    baseline -= step;
  }
}
