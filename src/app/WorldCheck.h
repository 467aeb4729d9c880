#pragma once
#include <string>

class Scene;

// A soak's eye on the scene: every active object must have a finite pose and stay inside the
// world. False with one line in `problem` naming the first object that does not.
bool CheckWorld(const Scene& scene, std::string& problem);
