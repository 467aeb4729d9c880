#pragma once
#include <memory>
#include <string>

#include "platform/math/Color.h"

// Surface look: base colour, emission, and whether it blends. Renderers hold a
// shared pointer and may swap it at run time (hit flashes, level materials).
class Material {
 public:
  std::string name;
  Color color = Color::white();
  Color emissive = Color::black();
  float smoothness = 0.3f;
  bool transparent = false;
  bool unlit = false;

  // A colour with alpha below 1 makes the material transparent (blended, drawn after opaque).
  static std::shared_ptr<Material> Create(Color color, Color emissive = Color::black(),
                                          std::string name = {});
};
