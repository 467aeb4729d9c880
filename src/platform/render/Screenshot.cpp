/*
 * Drops the alpha from an RGBA picture and has stb write the remaining RGB rows out as a PNG.
 */
#include "platform/render/Screenshot.h"

#include <stb/stb_image_write.h>

bool Screenshot::WritePng(const std::string& path, int width, int height,
                          const std::vector<uint8_t>& rgba, std::string& error) {
  // Widening to size_t first keeps the product out of int arithmetic; a longer buffer passes and
  // its excess goes unread.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    error = "no picture to save";
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
