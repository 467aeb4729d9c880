#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Saves a frame read back by Renderer::ReadPixels (RGBA, top row first) as an
// opaque PNG: the window's alpha is whatever blending left there, never meant to be seen.
class Screenshot {
 public:
  static bool WritePng(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgba, std::string& error);
};
