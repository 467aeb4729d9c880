#pragma once
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

// A fresh clock and a way to step a scene frame by frame at a fixed frame time.
struct SceneFixture {
  SceneFixture() { Time::Reset(); }
  ~SceneFixture() { Time::Reset(); }
  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(dt);
      scene.RunFrame();
    }
  }
  // Logs outlive the scene: its teardown still reports OnDisable and OnDestroy.
  std::vector<std::string> log, log2;
  Scene scene{7};
};

// Records every callback, prefixed with a label, into a shared log.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* log, std::string label = "r")
      : log_(log), label_(std::move(label)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void OnDisable() override { Add("OnDisable"); }
  void Start() override { Add("Start"); }
  void Update() override { Add("Update"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void Add(const std::string& what) { log_->push_back(label_ + "." + what); }

  std::vector<std::string>* log_;
  std::string label_;
};
