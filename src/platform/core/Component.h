#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class Component;

// An operation callable by name: delayed calls ("WinDelay") and animation events.
struct Callable {
  const char* name;
  void (*fn)(Component&);
};

template <class T, void (T::*M)()>
void CallThunk(Component& c) {
  (static_cast<T&>(c).*M)();
}

// Entry of a class's table of names: LEGION_CALLABLE(GameManager, WinDelay).
#define LEGION_CALLABLE(Class, Method)           \
  Callable {                                     \
#Method, &CallThunk < Class, &Class::Method> \
  }

// Base of every behaviour. Lifecycle callbacks are optional virtuals; the scene
// calls them in the frame order the runtime guarantees.
class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  // Kept beside the owner pointer: frame code asks for these all the time.
  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  // The base versions note that a class does not override them, so the scene
  // stops calling them for that component: thousands of parts cost nothing.
  virtual void FixedUpdate() { phasesUnused_ |= kFixedPhase; }
  virtual void Update() { phasesUnused_ |= kUpdatePhase; }
  virtual void LateUpdate() { phasesUnused_ |= kLatePhase; }
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  // Like the phases above: a pair that goes on touching is reported every step, and a horde
  // keeps thousands of them, nearly all heard by nobody.
  virtual void OnTriggerStay(Collider&) { phasesUnused_ |= kStayPhase; }
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}

  // The operations this class offers by name. Override and return a static table.
  virtual std::span<const Callable> Callables() const { return {}; }
  const Callable* FindCallable(std::string_view name) const;

  // Starts a routine; does nothing (returns 0) while the object is inactive.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Calls the named operation after `delay` seconds of scaled time. An unknown
  // name is a programming error and stops the program.
  void Invoke(std::string_view name, float delay);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  bool updateResting() const { return updateResting_; }
  // False once the base OnTriggerStay has been called on it: its class does not override it.
  bool hearsTriggerStay() const { return (phasesUnused_ & kStayPhase) == 0; }

 protected:
  // A resting component is passed over by the scene's Update loop without being touched, so
  // thousands of idle ones (an army's hidden health bars, its unplayed sparks) cost next to
  // nothing. Only for a component whose Update would do nothing meanwhile: it must wake itself
  // (or be woken) before there is work again. Waking keeps its place in the update order.
  void SetUpdateResting(bool resting);

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  size_t sceneIndex_ = 0;
  static constexpr uint8_t kUpdatePhase = 1, kLatePhase = 2, kFixedPhase = 4, kStayPhase = 8;
  uint8_t phasesUnused_ = 0;
  bool updateResting_ = false;
  size_t phaseIndex_[3] = {0, 0, 0};  // place in the scene's update, late and fixed lists
};
