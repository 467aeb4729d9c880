/*
 * Keeps a component's own flags and leaves everything timed to its scene, which queues Start,
 * routines and delayed calls under this component. Owner, transform and scene are taken from the
 * object being constructed, or set later by GameObject::AttachComponent. Invoke, CancelInvoke and
 * IsInvoking go straight to the scene, so they need that owner first.
 */
#include "platform/core/Component.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

Component::Component() : gameObject_(detail::constructingOwner) {
  // An object's own Transform is built before the object knows it; the object sets it then.
  if (gameObject_) {
    transform_ = gameObject_->transform_;
    scene_ = gameObject_->scene_;
  }
}

Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (scene_) scene_->NoteRunnable(*this);
  // The flag is stored by now, so a component not yet awake or on an inactive object misses
  // nothing: GameObject::ActivateComponent reads it later and calls OnEnable then.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroyed_) return;
  if (enabled) {
    OnEnable();
    scene().QueueStart(*this);
  } else {
    OnDisable();
  }
}

void Component::SetUpdateResting(bool resting) {
  if (updateResting_ == resting) return;
  updateResting_ = resting;
  if (scene_) scene_->SetUpdateResting(*this, resting);
}

const Callable* Component::FindCallable(std::string_view name) const {
  for (const Callable& c : Callables())
    if (name == c.name) return &c;
  return nullptr;
}

RoutineId Component::StartCoroutine(Routine routine) {
  // enabled_ is not consulted, so a disabled component on an active object can still start
  // routines.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) return 0;
  return scene().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
  if (gameObject_) scene().StopRoutine(*this, id);
}

void Component::StopAllCoroutines() {
  if (gameObject_) scene().StopRoutines(*this);
}

void Component::Invoke(std::string_view name, float delay) {
  const Callable* fn = FindCallable(name);
  // Checked before destroyed_, so a wrong name aborts even on a destroyed component.
  if (!fn) {
    Debug::Fatal("Invoke: " + std::string(typeid(*this).name()) + " has no callable named \"" +
                 std::string(name) + "\"");
  }
  if (destroyed_) return;
  scene().ScheduleCall(*this, *fn, delay);
}

void Component::CancelInvoke() {
  scene().CancelCalls(*this);
}

void Component::CancelInvoke(std::string_view name) {
  if (!name.empty()) scene().CancelCalls(*this, name);
}

bool Component::IsInvoking(std::string_view name) const {
  return scene().HasCall(*this, name);
}
