#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"

// Owns the loaded scene and swaps scenes by build index at the end of a frame.
// The clock, store, mixer and window live outside the scene and survive loads.
class Engine {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit Engine(uint64_t seed = 1);
  ~Engine();

  static Engine* Instance() { return instance_; }

  void RegisterScene(int index, Builder builder);
  // Takes effect at the end of the current (or next) frame; at once when no scene exists yet.
  void LoadScene(int index);
  // One frame of the given real duration; `draw` is the windowed host's drawing.
  void Frame(float realDt, const std::function<void()>& draw = {});

  Scene* scene() const { return scene_.get(); }
  int loadCount() const { return loadCount_; }

 private:
  void DoLoad(int index);

  static inline Engine* instance_ = nullptr;
  std::vector<Builder> builders_;
  std::unique_ptr<Scene> scene_;
  RandomEngine seeds_;
  int pendingLoad_ = -1;
  int loadCount_ = 0;
};

// Scene loading as game code sees it.
struct SceneManager {
  static void LoadScene(int index) {
    if (Engine::Instance()) Engine::Instance()->LoadScene(index);
  }
  static int ActiveSceneIndex() {
    Scene* s = Scene::Active();
    return s ? s->buildIndex() : -1;
  }
};
