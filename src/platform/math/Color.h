/*
 * A plain four-channel colour value with blending and arithmetic. Nothing clamps the channels, so
 * sums and scaling can leave [0, 1]; only the weight in Lerp is limited.
 */
#pragma once
#include <cstdint>

#include "platform/math/Mathf.h"

// RGBA, each channel a float in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  // 0xRRGGBB (alpha 1) or 0xRRGGBBAA when withAlpha.
  static constexpr Color Hex(uint32_t v, bool withAlpha = false) {
    // Shifts in an opaque alpha so both forms decode alike: 0xFF8000 becomes 0xFF8000FF, giving r
    // 1, g 128/255, b 0, a 1.
    if (!withAlpha) v = (v << 8) | 0xFF;
    return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
            (v & 0xFF) / 255.0f};
  }

  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  // Alpha is scaled along with the colour; follow with WithAlpha to keep the old opacity.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Compares floats exactly, so colours computed in different ways may differ.
  constexpr bool operator==(const Color&) const = default;
};
