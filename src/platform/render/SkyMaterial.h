#pragma once
#include <memory>
#include <string>

#include "platform/math/Color.h"

// A sky drawn as a vertical gradient behind everything: top colour overhead,
// horizon colour at eye level, bottom colour below. Each level design has one;
// the game swaps RenderSettings::skybox at run time.
class SkyMaterial {
 public:
  std::string name;
  Color topColor = Color::Hex(0x3F8FE8);
  Color horizonColor = Color::Hex(0xCDE8F6);
  Color bottomColor = Color::Hex(0x9CC58A);
  // Larger values keep the horizon colour in a thinner band.
  float exponent = 0.6f;
  // A soft glow around the main light's direction (0 for none).
  float sunGlow = 0.35f;

  static std::shared_ptr<SkyMaterial> Create(Color top, Color horizon, Color bottom,
                                             std::string name = {});
};
