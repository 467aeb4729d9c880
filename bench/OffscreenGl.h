#pragma once
// One hidden 720 x 1280 OpenGL 3.3 core window per benchmark process (SDL's offscreen driver
// unless the environment picks another), with the game's renderer initialised on it. The
// render benchmarks share it; a machine without GL leaves `ok` false and `error` set.
#include <SDL.h>
#include <stdlib.h>

#include <string>

#include "platform/render/Renderer.h"

namespace OffscreenGl {

constexpr int kWidth = 720, kHeight = 1280;

struct Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Renderer renderer;
  bool ok = false;
  std::string error;

  Gl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window =
        SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    ok = renderer.Init(error);
  }
  ~Gl() {
    renderer.Shutdown();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

inline Gl& Context() {
  static Gl gl;
  return gl;
}

}  // namespace OffscreenGl
