// A game file that reaches past the platform to SDL. Built against the game library it must
// fail: SDL's include path belongs to the platform libraries alone (see CMakeLists.txt).
#include <SDL.h>

int BoundaryProbe() {
  return SDL_GetTicks() > 0 ? 1 : 0;
}
