/*
 * Keeps one hidden SDL window with its GL context and renderer, and turns a scene into a PNG
 * through them. Open builds the three in order and must succeed before Shoot, which draws at the
 * size Open recorded. Close takes them down for a resize, a failed open and destruction alike,
 * while SDL's video stays started from the first Open that gets it running until the destructor.
 */
#include "platform/app/OffscreenPicture.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UiRenderer.h"

struct OffscreenPicture::Impl {
  bool sdl = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Renderer renderer;
  int width = 0, height = 0;

  // The renderer shuts down while its context still exists, as its GL objects live there; with
  // nothing open this does nothing.
  void Close() {
    if (renderer.initialized()) renderer.Shutdown();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    width = height = 0;
  }
};

OffscreenPicture::OffscreenPicture() : impl_(std::make_unique<Impl>()) {}

OffscreenPicture::~OffscreenPicture() {
  impl_->Close();
  if (impl_->sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool OffscreenPicture::Open(int width, int height, std::string& error) {
  Impl& m = *impl_;
  if (m.window && m.width == width && m.height == height) return true;
  m.Close();
  if (!m.sdl) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    m.sdl = true;
  }
  // SDL holds these attributes globally and reads them when a window and context are made, so
  // values left by another window are cleared first.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  m.window =
      SDL_CreateWindow("pictures", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (m.window) m.context = SDL_GL_CreateContext(m.window);
  // A window that could not be made ends here too, its context still null.
  if (!m.context) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    m.Close();
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.context);
  SDL_GL_SetSwapInterval(0);
  if (!m.renderer.Init(error)) {
    m.Close();
    return false;
  }
  m.width = width;
  m.height = height;
  return true;
}

bool OffscreenPicture::Shoot(Scene& scene, const std::string& path, std::string& error) {
  Impl& m = *impl_;
  if (!m.window) {
    error = "no picture window is open";
    return false;
  }
  m.renderer.Render(scene, m.width, m.height);
  UiRenderer::DrawAll(scene);
  m.renderer.RenderOverlay(m.width, m.height);
  std::vector<uint8_t> rgba;
  // Read before the swap, after which the back buffer's contents are undefined.
  if (!m.renderer.ReadPixels(m.width, m.height, rgba)) {
    error = "the frame could not be read back";
    return false;
  }
  SDL_GL_SwapWindow(m.window);
  return Screenshot::WritePng(path, m.width, m.height, rgba, error);
}

Renderer* OffscreenPicture::renderer() {
  return impl_ && impl_->window ? &impl_->renderer : nullptr;
}
