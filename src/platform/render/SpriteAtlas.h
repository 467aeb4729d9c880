#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"

// The interface pictures, drawn by code into one RGBA image. The layout (where
// each sprite sits) is known at once, so Sprite::Get works headless; the pixels
// are painted only when the renderer first asks for them. Besides the drawn
// shapes it keeps picture slots that the game reserves by name and fills later
// with pictures of its own (rendered models): a reserved slot is found by name
// at once and stays clear until its picture is set.
class SpriteAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 1024;
  static constexpr int kCell = 136;        // slot pitch in pixels
  static constexpr int kSpriteSize = 128;  // drawing area inside a slot
  static constexpr int kRoundedSize = 64;  // the 9-sliced panel is smaller than its slot
  static constexpr int kRoundedRadius = 22;

  static const Sprite* Find(std::string_view name);
  static const std::vector<std::string_view>& Names();
  // RGBA8, kWidth x kHeight, row 0 at v = 0.
  static const std::vector<uint8_t>& Pixels();
  // Pixel rectangle of a sprite in the atlas.
  static void PixelRegion(const Sprite& s, int& x, int& y, int& w, int& h);

  // The picture slot called `name`, reserved on first asking (kSpriteSize square); an existing
  // sprite of that name is returned as it is. Null when the atlas is full.
  static const Sprite* Reserve(std::string_view name);
  // Whether `name` is a reserved picture slot (not a drawn shape).
  static bool IsPicture(std::string_view name);
  // Sets a reserved slot's picture: kSpriteSize x kSpriteSize RGBA8, top row first. False for
  // a name that is no picture slot or pixels of another size.
  static bool SetPicture(std::string_view name, const std::vector<uint8_t>& rgba);
  // Counts every change to the pixels after they were first painted, so the renderer knows to
  // upload them again.
  static int Revision();
};
