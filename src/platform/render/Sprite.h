#pragma once
#include <string_view>

// A picture for interface images, drawn procedurally into the sprite atlas at
// start. Names: "white", "rounded" (rounded panel, 9-sliced), "circle", "ring",
// "arrow" (points up), "star", "coin", "gem", "hand", "lock", "cross", "play",
// "pause", "forward", "home", "heart", "sword", "shield", "gradient" (vertical fade,
// opaque at the bottom).
struct Sprite {
  int id = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // region in the atlas
  float border = 0;                      // 9-slice border in atlas pixels (0: stretch)
  // Null for an unknown name.
  static const Sprite* Get(std::string_view name);
};
