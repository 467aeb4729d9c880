#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// A scene object: name, tag, layer, active flag, a transform and components.
// Create objects with Scene::CreateObject or Scene::Instantiate.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l);
  void SetLayerRecursively(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // Depth first, self first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // Self first, then up the parents.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      const GameObject& g = t->gameObject();
      if (!includeInactive && !g.activeInHierarchy_) continue;
      if (auto* c = g.GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named operation on every component offering it; false if none does.
  bool CallByName(std::string_view name);
  bool HasCallable(std::string_view name) const;

  bool destroyed() const { return destroyed_; }
  // False while no component added to it overrides OnTriggerStay: the physics world then
  // passes over its stays without visiting its components. Stays true once one was added.
  bool mayHearTriggerStay() const { return mayHearTriggerStay_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (Transform* c : transform_->children())
      c->gameObject().CollectInChildren(out, includeInactive);
  }
  void AttachComponent(Component* c);
  // Applies a change of active-in-hierarchy to this object and its subtree.
  void ApplyHierarchyActive(bool active);
  void ActivateComponent(Component& c);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingActivation_ = false;
  bool destroyed_ = false;
  bool mayHearTriggerStay_ = false;
  size_t sceneIndex_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

namespace detail {
// The object a component under construction belongs to; lets constructors
// reach gameObject() and transform().
inline GameObject* constructingOwner = nullptr;
}  // namespace detail

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  GameObject* previous = detail::constructingOwner;
  detail::constructingOwner = this;
  auto* c = new T(std::forward<Args>(args)...);
  detail::constructingOwner = previous;
  // A class that overrides none of the per-frame callbacks never enters the scene's lists for
  // them: known here from its type, so a part that waits inactive costs no frame a visit.
  // (An override this code cannot see, a private one, counts as used: the scene then learns
  // it the first time it calls the base version, as for any other.)
  using Fn = void (Component::*)();
  uint8_t unused = 0;
  if constexpr (requires { &T::Update; })
    if constexpr (std::is_same_v<decltype(&T::Update), Fn>) unused |= Component::kUpdatePhase;
  if constexpr (requires { &T::LateUpdate; })
    if constexpr (std::is_same_v<decltype(&T::LateUpdate), Fn>) unused |= Component::kLatePhase;
  if constexpr (requires { &T::FixedUpdate; })
    if constexpr (std::is_same_v<decltype(&T::FixedUpdate), Fn>) unused |= Component::kFixedPhase;
  using StayFn = void (Component::*)(Collider&);
  if constexpr (requires { &T::OnTriggerStay; })
    if constexpr (std::is_same_v<decltype(&T::OnTriggerStay), StayFn>)
      unused |= Component::kStayPhase;
  c->phasesUnused_ = unused;
  AttachComponent(c);
  return *c;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
