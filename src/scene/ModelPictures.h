#pragma once
#include <climits>
#include <string>

class Renderer;

// Pictures of the game's own models for the interface: each unit kind's soldier holding its
// weapon, and each power-up's object (the gun, the air stone, a mine, a barrage rocket),
// rendered offscreen with the game's renderer into picture slots of the sprite atlas. The slots
// are reserved by name at once, so what is built headless names the same sprites; their pixels
// come only where a renderer exists, and stay clear without one.
class ModelPictures {
 public:
  enum class Powerup { Gun, Stone, Mine, Rocket };
  static constexpr int kPowerupCount = 4;

  // The sprite name of a card type's picture ("unit<type>"), its slot reserved.
  static std::string UnitPicture(int type);
  // The sprite name of a power-up's picture, its slot reserved.
  static std::string PowerupPicture(Powerup which);

  // Renders the pictures not rendered yet, at most `limit` of them: all of them the first
  // time, then those of unit kinds added to the table since. Returns how many it rendered; 0
  // without a working renderer (and once every picture is there).
  static int Render(Renderer& renderer, int limit = INT_MAX);
  // The same a picture at a time without waiting for the GPU (Renderer::StartPicture): each
  // call sets the picture the last one started once its pixels are back, then starts the
  // next. True while pictures remain to draw or to set.
  static bool RenderLater(Renderer& renderer);
  // Forgets which pictures are drawn: the next Render or RenderLater draws every one again
  // (for a new renderer, whose atlas texture starts from the pixels kept).
  static void Forget();
};
