#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"

// The queue behind Draw2D: triangles in call order, split into runs wherever
// the clip rectangle changes. Hosts with a GL context switch recording on; the
// renderer draws and clears it after the 3D pass.
class Draw2DBatch {
 public:
  struct Vertex {
    float x, y;  // pixels, origin bottom-left
    float u, v;
    float r, g, b, a;
    // 0: sprite atlas texel; above 0: glyph distance with the edge at this value.
    float mode;
  };
  struct Run {
    uint32_t first = 0, count = 0;
    bool clipped = false;
    Rect clip;
  };

  static Draw2DBatch& Instance();

  bool recording = false;
  std::vector<Vertex> vertices;
  std::vector<Run> runs;

  void Clear();
  void PushClip(const Rect& r);
  void PopClip();
  bool clipped() const { return !clipStack_.empty(); }
  Rect currentClip() const { return clipStack_.empty() ? Rect{} : clipStack_.back(); }
  // Appends one triangle to the current run.
  void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
  size_t quadCount() const { return vertices.size() / 6; }

 private:
  void StartRun();
  std::vector<Rect> clipStack_;
};
