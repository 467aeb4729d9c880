#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  GameObject* previous = detail::constructingOwner;
  detail::constructingOwner = this;
  transform_ = new Transform();
  detail::constructingOwner = previous;
  components_.emplace_back(transform_);
  transform_->transform_ = transform_;
  transform_->awoken_ = true;
  transform_->started_ = true;
}

GameObject::~GameObject() {
  // Components go first, newest first; the transform (index 0) goes last.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void GameObject::SetLayer(int l) {
  layer_ = l;
  // A collider's layer decides which queries see it: its mirror must read it again.
  transform_->NoteWatcher();
}

void GameObject::SetLayerRecursively(int l) {
  SetLayer(l);
  for (Transform* c : transform_->children()) c->gameObject().SetLayerRecursively(l);
}

void GameObject::AttachComponent(Component* c) {
  c->gameObject_ = this;
  c->transform_ = transform_;
  c->scene_ = scene_;
  components_.emplace_back(c);
  if (c->hearsTriggerStay()) mayHearTriggerStay_ = true;
  scene_->Register(c);
  if (activeInHierarchy_ && !pendingActivation_) ActivateComponent(*c);
}

void GameObject::ActivateComponent(Component& c) {
  if (c.destroyed_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.enabled_ && activeInHierarchy_ && !c.destroyed_) {
    c.OnEnable();
    scene_->QueueStart(c);
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (pendingActivation_ || destroyed_) return;
  const Transform* p = transform_->parent();
  const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  if (parentActive) ApplyHierarchyActive(active);
}

void GameObject::ApplyHierarchyActive(bool active) {
  if (activeInHierarchy_ == active || destroyed_) return;
  activeInHierarchy_ = active;
  for (auto& c : components_) scene_->NoteRunnable(*c);
  // By index, without a snapshot: pools flip objects every frame and must not
  // allocate. Components added by a callback are woken by AttachComponent, so
  // only the ones present at the start are visited here.
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    if (activeInHierarchy_ != active) break;  // a callback flipped us back
    Component* c = components_[i].get();
    if (active) {
      ActivateComponent(*c);
    } else {
      if (c->awoken_ && c->enabled_ && !c->destroyed_) c->OnDisable();
      scene_->StopRoutines(*c);
    }
  }
  if (activeInHierarchy_ != active) return;
  const auto& kids = transform_->children();
  for (size_t i = 0; i < kids.size(); ++i) {
    GameObject& g = kids[i]->gameObject();
    if (g.activeSelf_) g.ApplyHierarchyActive(active);
  }
}

bool GameObject::CallByName(std::string_view name) {
  bool any = false;
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (const Callable* fn = c->FindCallable(name)) {
      fn->fn(*c);
      any = true;
    }
  }
  return any;
}

bool GameObject::HasCallable(std::string_view name) const {
  for (auto& c : components_)
    if (c->FindCallable(name)) return true;
  return false;
}
