#pragma once
#include <vector>

#include "platform/math/Vector3.h"

class GameObject;
class Scene;

// A showcase of the humanoid rig and its clips for the demo scene: a row of
// figures in the different looks, each cycling through every clip, starting at
// a different one so the whole library is on screen at once.
class AnimDemo {
 public:
  // Figures stand `spacing` apart along +x from `start` (a standing origin, so
  // y = 1 puts their feet on a ground at 0), turned by `yawDegrees` (180 faces -z).
  static std::vector<GameObject*> BuildRow(Scene& scene, Vector3 start, int count,
                                           float spacing = 1.8f, float yawDegrees = 180.0f);
};
