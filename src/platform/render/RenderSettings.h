#pragma once
#include <memory>

#include "platform/math/Color.h"
#include "platform/render/SkyMaterial.h"

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide look: fog, ambient light, the sky. Process-wide like the window;
// each scene builder sets what it needs, and the game swaps the sky per level.
class RenderSettings {
 public:
  static inline bool fog = false;
  static inline Color fogColor = Color::Hex(0xCDE8F6);
  static inline FogMode fogMode = FogMode::Linear;
  static inline float fogStartDistance = 40.0f;
  static inline float fogEndDistance = 160.0f;
  static inline float fogDensity = 0.01f;
  static inline Color ambientLight = Color(0.55f, 0.58f, 0.65f);
  // Null: cameras clear to their background colour.
  static inline std::shared_ptr<SkyMaterial> skybox;
  // How far from the main camera shadows are drawn.
  static inline float shadowDistance = 70.0f;

  static void Reset() {
    fog = false;
    fogColor = Color::Hex(0xCDE8F6);
    fogMode = FogMode::Linear;
    fogStartDistance = 40.0f;
    fogEndDistance = 160.0f;
    fogDensity = 0.01f;
    ambientLight = Color(0.55f, 0.58f, 0.65f);
    skybox.reset();
    shadowDistance = 70.0f;
  }
};
