#include "app/WorldCheck.h"

#include <cmath>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {

// The battlefield, the board and the parked pools all lie within a few hundred units of the
// origin; ten kilometres out, an object has flown or fallen out of the world.
constexpr float kWorldLimit = 10000.0f;

bool Finite(float v) {
  return std::isfinite(v);
}

}  // namespace

bool CheckWorld(const Scene& scene, std::string& problem) {
  for (const Transform* t : scene.FindObjectsOfType<Transform>()) {
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    const char* what = nullptr;
    if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z) || !Finite(q.x) || !Finite(q.y) ||
        !Finite(q.z) || !Finite(q.w))
      what = "has a pose that is not a number";
    else if (std::fabs(p.x) > kWorldLimit || std::fabs(p.y) > kWorldLimit ||
             std::fabs(p.z) > kWorldLimit)
      what = "has left the world";
    if (!what) continue;
    std::ostringstream line;
    line << "object '" << t->gameObject().name() << "' " << what << " at (" << p.x << ", " << p.y
         << ", " << p.z << ")";
    problem = line.str();
    return false;
  }
  return true;
}
