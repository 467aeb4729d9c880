#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// A per-scene service with a hook in the fixed step (physics, for one).
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // After every FixedUpdate of a fixed step, before routines waiting for it.
  virtual void FixedStep(float dt) { (void)dt; }
  // At the start of the frame, before any Start.
  virtual void BeginFrame() {}
};

// Owns every object of one loaded scene and runs its frames in the runtime's order.
class Scene {
 public:
  explicit Scene(uint64_t seed = 1, int buildIndex = 0);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene whose frame is running (or the newest one); null when there is none.
  static Scene* Active() { return active_; }
  int buildIndex() const { return buildIndex_; }

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Spawns a copy of a template at a world pose.
  GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
  // The object and its subtree go at the end of the frame in which the delay passes.
  void Destroy(GameObject& obj, float delay = 0);
  void Destroy(Component& c, float delay = 0);

  // Objects created inside a construction scope wake up together at its end.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();

  // One frame, after Time::BeginFrame. `draw` runs between LateUpdate and the
  // end-of-frame routines (windowed hosts only).
  void RunFrame(const std::function<void()>& draw = {});

  RandomEngine& random() { return random_; }
  const RandomEngine& random() const { return random_; }

  // Lookups over live objects (active in hierarchy unless asked otherwise).
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->isActiveAndEnabled()))
          return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->isActiveAndEnabled()))
          out.push_back(t);
    return out;
  }
  size_t objectCount() const;

  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    systems_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return static_cast<T&>(*systems_.back());
  }

  // Routine and delayed-call scheduling (used through Component).
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, RoutineId id);
  void StopRoutines(Component& owner);
  void ScheduleCall(Component& owner, const Callable& fn, float delay);
  void CancelCalls(Component& owner, std::string_view name = {});
  bool HasCall(const Component& owner, std::string_view name) const;
  void OnWait(RoutineTask& task, WaitKind kind, float seconds);
  size_t routineCount() const;

 private:
  friend class GameObject;
  friend class Component;
  struct PendingCall {
    Component* owner;
    const Callable* fn;
    double due;
    uint64_t seq;
  };
  struct PendingDestroy {
    Ref<Object> target;
    bool isComponent;
    double due;
  };

  void Register(GameObject* obj);
  void Register(Component* c);
  void QueueStart(Component& c);
  void RunStarts();
  void RunFixedSteps();
  void ResumeRoutines(WaitKind kind, uint64_t& passCounter);
  void Resume(RoutineTask& task);
  void FinishTask(RoutineTask& task);
  void RunDelayedCalls();
  void RunDestructions();
  void DestroyNow(GameObject& obj);
  void DestroyComponentNow(Component& c);
  void ForgetComponent(Component& c);
  void SetUpdateResting(Component& c, bool resting);
  // Whether the component is started, enabled and active in hierarchy, kept beside its places
  // in the phase lists; called whenever one of the three may have changed.
  void NoteRunnable(Component& c);
  // Calls one per-frame phase on every started, active component that still uses it.
  template <class Call>
  void RunPhase(int phase, uint8_t bit, Call call);
  void Compact();

  static inline Scene* active_ = nullptr;
  int buildIndex_;
  RandomEngine random_;
  int constructionDepth_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> constructed_;
  std::vector<Component*> components_;
  // Per phase (update, late, fixed): the components that may override it, in creation order.
  std::vector<Component*> phases_[3];
  // Beside each phase list: whether its component rests (only ever set for Update) and whether
  // it is asleep (not started, disabled, or its object inactive). Kept apart from the components
  // so that passing over one that will not run reads no component memory: a horde's thousands of
  // sleeping reserve enemies and switched-off parts would each cost a cache miss a frame.
  static constexpr uint8_t kResting = 1, kAsleep = 2;
  std::vector<uint8_t> phaseResting_[3];
  std::vector<Component*> startQueue_;
  std::vector<Component*> startRunning_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<PendingCall> calls_;
  static constexpr size_t kReservedPending = 256;
  static constexpr size_t kReservedCalls = 2048;
  static constexpr size_t kReservedRoutines = 2048;
  static constexpr size_t kReadyRoutines = 512;
  std::vector<PendingDestroy> destroys_, dueDestroys_;
  // Finished routines' task records, kept for the next routine: starting one allocates nothing.
  std::vector<std::unique_ptr<RoutineTask>> spareTasks_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  RoutineId nextRoutineId_ = 1;
  uint64_t callSeq_ = 0;
  uint64_t framePass_ = 0, fixedPass_ = 0, endPass_ = 0;
  // Holes left by destroyed objects, components and routines, closed up in Compact.
  size_t objectHoles_ = 0, componentHoles_ = 0, taskHoles_ = 0;
  size_t phaseHoles_[3] = {0, 0, 0};
  bool tearingDown_ = false;
};
