#pragma once
#include <memory>
#include <string>

class Renderer;
class Scene;

// Pictures of a scene taken outside the frame loop: a hidden GL window (SDL's offscreen driver
// unless the environment picks another) the size of the screen, the 3D pass and the interface
// drawn as the windowed host draws them, and the frame saved as a PNG. A scenario that walks
// every screen of the game keeps one picture per screen with it. Without GL, Open says why.
class OffscreenPicture {
 public:
  OffscreenPicture();
  ~OffscreenPicture();
  OffscreenPicture(const OffscreenPicture&) = delete;
  OffscreenPicture& operator=(const OffscreenPicture&) = delete;

  // A window of width x height pixels; a later call with another size makes a new one.
  bool Open(int width, int height, std::string& error);
  // Draws the scene as it stands (laid out as of its last frame) and writes `path`.
  bool Shoot(Scene& scene, const std::string& path, std::string& error);
  // The renderer of the open window (for pictures the interface draws from); null before Open.
  Renderer* renderer();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
