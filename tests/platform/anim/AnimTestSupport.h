#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

// A fresh clock and a scene stepped frame by frame at a fixed frame time.
struct AnimFixture {
  AnimFixture() { Time::Reset(); }
  ~AnimFixture() { Time::Reset(); }
  void Step(int frames = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) {
      Time::BeginFrame(dt);
      scene.RunFrame();
    }
  }
  // Steps until `seconds` of real time have passed, at the given frame time.
  void StepFor(float seconds, float dt = 1.0f / 60.0f) {
    Step(static_cast<int>(seconds / dt + 0.5f), dt);
  }
  Scene scene{3};
};

// Offers the operations clip events call and records each call with the frame.
class EventLog : public Component {
 public:
  struct Entry {
    std::string name;
    int frame;
  };
  std::vector<Entry> entries;
  Animator* animator = nullptr;  // for the events that act on it

  void Hit() { Add("Hit"); }
  void Shoot() { Add("Shoot"); }
  void Step() { Add("Step"); }
  void Disable() {
    Add("Disable");
    animator->SetEnabled(false);
  }
  void Jump() {
    Add("Jump");
    animator->Play("B");
  }
  std::span<const Callable> Callables() const override {
    static const Callable table[] = {
        LEGION_CALLABLE(EventLog, Hit), LEGION_CALLABLE(EventLog, Shoot),
        LEGION_CALLABLE(EventLog, Step), LEGION_CALLABLE(EventLog, Disable),
        LEGION_CALLABLE(EventLog, Jump)};
    return table;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const Entry& e : entries) n += e.name == name;
    return n;
  }

 private:
  void Add(const char* name) { entries.push_back({name, Time::frameCount()}); }
};

inline float AngleBetween(Quaternion a, Quaternion b) {
  return Quaternion::Angle(a, b);
}
