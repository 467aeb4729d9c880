#pragma once
#include "platform/ui/UiTree.h"

class Scene;

// Draws the interface of a scene through Draw2D: world canvases (far to near),
// then screen canvases by sortingOrder, each in hierarchy order, clipped by the
// masks of scroll views, and last the debug overlay's labels. The host calls
// DrawAll once per frame from the frame's drawing step, after the 3D pass.
class UiRenderer {
 public:
  static void DrawAll(Scene& scene);
  // What the last DrawAll laid out and drew.
  static const UiTree& lastTree() { return tree_; }

 private:
  static inline UiTree tree_;
};
