// A game file that reaches past the platform to Bullet. Built against the game library it must
// fail: Bullet's include path belongs to the physics library alone (see CMakeLists.txt).
#include <btBulletDynamicsCommon.h>

int BoundaryProbe() {
  return btVector3(1, 0, 0).length() > 0 ? 1 : 0;
}
