#pragma once
#include <functional>
#include <string>
#include <utility>

class GameObject;
class Scene;

// A stored recipe for an object tree. Spawning a copy runs the recipe; the new
// objects wake up only once the whole tree is built and placed.
struct Template {
  std::string name;
  std::function<GameObject&(Scene&)> build;

  Template() = default;
  Template(std::string n, std::function<GameObject&(Scene&)> b)
      : name(std::move(n)), build(std::move(b)) {}
  explicit operator bool() const { return static_cast<bool>(build); }
};
