#pragma once

// The numbers a game engineer looks at while playing: the last second's frame time split into
// logic, physics and drawing, the draw calls, triangles and instances, and the heap allocations
// a frame. Drawn over everything at the top left of the window (the host calls Draw inside its
// drawing, before the overlay pass flushes); the host toggles it with F3, and `--stats` opens
// the window with it shown.
class StatsOverlay {
 public:
  static constexpr const char* kToggleKeyName = "F3";
  static void Draw(int screenWidth, int screenHeight);
  // The lines Draw shows, written into `out` (no allocation); returns the length.
  static int Format(char* out, int capacity);
};
