/*
 * Queues triangles so that one clip rectangle holds for a whole run. Each run marks a stretch of
 * the shared vertex list, and changing the clip stack starts another, so the runs follow one
 * another in call order.
 */
#include "platform/render/Draw2DBatch.h"

#include <algorithm>

Draw2DBatch& Draw2DBatch::Instance() {
  static Draw2DBatch batch;
  return batch;
}

void Draw2DBatch::Clear() {
  vertices.clear();
  runs.clear();
  clipStack_.clear();
}

void Draw2DBatch::StartRun() {
  Run r;
  r.first = static_cast<uint32_t>(vertices.size());
  r.clipped = !clipStack_.empty();
  if (r.clipped) r.clip = clipStack_.back();
  // A run that drew nothing is replaced rather than kept.
  if (!runs.empty() && runs.back().count == 0)
    runs.back() = r;
  else
    runs.push_back(r);
}

void Draw2DBatch::PushClip(const Rect& r) {
  Rect c = r;
  if (!clipStack_.empty()) {
    const Rect& top = clipStack_.back();
    const float x0 = std::max(top.x, r.x), y0 = std::max(top.y, r.y);
    const float x1 = std::min(top.xMax(), r.xMax()), y1 = std::min(top.yMax(), r.yMax());
    // Clips that don't meet give zero size, never a negative one; nesting can only shrink the
    // area.
    c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clipStack_.push_back(c);
  StartRun();
}

void Draw2DBatch::PopClip() {
  // An unmatched pop is ignored.
  if (clipStack_.empty()) return;
  clipStack_.pop_back();
  StartRun();
}

void Draw2DBatch::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  if (runs.empty()) StartRun();
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  runs.back().count += 3;
}
