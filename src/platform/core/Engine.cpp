/*
 * Steps the clock, runs the scene, then performs a pending swap, in that order each frame. While a
 * scene exists LoadScene only records the index, so the caller's scene outlives the frame. A later
 * request replaces an earlier one.
 */
#include "platform/core/Engine.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Time.h"

Engine::Engine(uint64_t seed) : seeds_(seed) {
  instance_ = this;
}

Engine::~Engine() {
  scene_.reset();
  if (instance_ == this) instance_ = nullptr;
}

void Engine::RegisterScene(int index, Builder builder) {
  if (index < 0) return;
  // Registering 3 first leaves 0 to 2 empty, and LoadScene aborts on those.
  if (static_cast<size_t>(index) >= builders_.size()) builders_.resize(index + 1);
  builders_[index] = std::move(builder);
}

void Engine::LoadScene(int index) {
  if (index < 0 || static_cast<size_t>(index) >= builders_.size() || !builders_[index]) {
    Debug::Fatal("LoadScene: no scene registered at index " + std::to_string(index));
  }
  if (scene_)
    pendingLoad_ = index;
  else
    DoLoad(index);
}

void Engine::DoLoad(int index) {
  // Cleared before the builder runs: a LoadScene made inside it stays pending until the next frame
  // ends.
  pendingLoad_ = -1;
  scene_.reset();
  // One draw per statement: the two sides of | may be evaluated in either order, and gcc and
  // clang (the browser build's) choose differently.
  const uint64_t high = seeds_.Next();
  const uint64_t seed = (high << 32) | seeds_.Next();
  scene_ = std::make_unique<Scene>(seed, index);
  ++loadCount_;
  scene_->BeginConstruction();
  builders_[index](*scene_);
  scene_->EndConstruction();
}

void Engine::Frame(float realDt, const std::function<void()>& draw) {
  FrameStats::BeginFrame();
  Time::BeginFrame(realDt);
  if (scene_) {
    scene_->RunFrame(draw);
  }
  if (pendingLoad_ >= 0) DoLoad(pendingLoad_);
  FrameStats::EndFrame();
}
