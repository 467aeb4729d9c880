/*
 * Keeps the frame's labels in a reused vector whose first count_ entries are live. Label, pending
 * and Draw first drop what an earlier frame left, so labels that were never drawn do not pile up.
 */
#include "platform/ui/DebugOverlay.h"

#include "platform/core/Time.h"
#include "platform/render/Draw2D.h"

void DebugOverlay::DropOld() {
  if (frame_ != Time::frameCount()) {
    frame_ = Time::frameCount();
    count_ = 0;
  }
}

void DebugOverlay::Label(std::string_view text, Vector2 topLeft, float pixelSize, Color color) {
  DropOld();
  if (count_ == entries_.size()) entries_.emplace_back();
  Entry& e = entries_[count_++];
  e.text.assign(text);
  e.topLeft = topLeft;
  e.pixelSize = pixelSize;
  e.color = color;
}

std::span<const DebugOverlay::Entry> DebugOverlay::pending() {
  DropOld();
  return {entries_.data(), count_};
}

void DebugOverlay::Draw() {
  DropOld();
  for (size_t i = 0; i < count_; ++i) {
    const Entry& l = entries_[i];
    const float step = Draw2D::LineHeight(l.pixelSize);
    // Text is placed by its baseline and y grows upwards: a top of 100 with an ascent of 12 puts
    // the first baseline at 88.
    float baseline = l.topLeft.y - Draw2D::Ascent(l.pixelSize);
    std::string_view rest = l.text;
    while (true) {
      const size_t nl = rest.find('\n');
      // With no newline left, nl is npos and substr yields the whole remainder.
      Draw2D::Text(rest.substr(0, nl), {l.topLeft.x, baseline}, l.pixelSize, l.color);
      if (nl == std::string_view::npos) break;
      rest = rest.substr(nl + 1);
      baseline -= step;
    }
  }
  count_ = 0;
}
