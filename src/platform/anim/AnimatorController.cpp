/*
 * Builds the graph of parameters, states and transitions that animators share. Names are turned
 * into vector indices as each builder call runs, so states and parameters must be declared before
 * the transitions that use them. Adding a state also gathers the rig parts its clip moves into one
 * list shared by all states. Builder mistakes go to Debug::Fatal, while Validate and MissingParts
 * return what a given object lacks.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {

const char* KindName(AnimatorParameter::Kind kind) {
  return kind == AnimatorParameter::Kind::Bool ? "flag" : "trigger";
}

}  // namespace

AnimatorController& AnimatorController::AddBool(std::string_view name, bool defaultValue) {
  // Flags and triggers share one set of names, so a trigger cannot reuse a flag's name either.
  if (FindParameter(name) >= 0)
    Debug::Fatal("AnimatorController \"" + name_ + "\": parameter \"" + std::string(name) +
                 "\" declared twice");
  parameters_.push_back({std::string(name), AnimatorParameter::Kind::Bool, defaultValue});
  return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string_view name) {
  if (FindParameter(name) >= 0)
    Debug::Fatal("AnimatorController \"" + name_ + "\": parameter \"" + std::string(name) +
                 "\" declared twice");
  parameters_.push_back({std::string(name), AnimatorParameter::Kind::Trigger, false});
  return *this;
}

AnimatorController& AnimatorController::AddState(std::string_view name, ClipPtr clip, float speed) {
  // The any-state name is reserved because AddTransition reads it as a wildcard source.
  if (name == kAnyState || FindState(name) >= 0)
    Debug::Fatal("AnimatorController \"" + name_ + "\": state \"" + std::string(name) +
                 "\" declared twice");
  AnimatorState state{std::string(name), std::move(clip), speed, {}};
  // Tests state.clip because the clip argument has already been moved from.
  if (state.clip) {
    for (const AnimationClip::Curve& curve : state.clip->curves()) {
      // Parts are stored once across all clips: curves on Head, Chest, Head in a first clip give
      // parts_ {Head, Chest} and curveParts {0, 1, 0}.
      auto it = std::find(parts_.begin(), parts_.end(), curve.part);
      if (it == parts_.end()) {
        parts_.push_back(curve.part);
        // push_back may reallocate and invalidate the iterator, so it is taken again.
        it = parts_.end() - 1;
      }
      // One entry per curve, in curve order, keeps curveParts parallel to the clip's curves().
      state.curveParts.push_back(static_cast<int>(it - parts_.begin()));
    }
  }
  states_.push_back(std::move(state));
  return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string_view name) {
  defaultState_ = RequireState(name);
  return *this;
}

AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string_view to) {
  AnimatorTransition t;
  t.from = from == kAnyState ? kAnyStateIndex : RequireState(from);
  // The wildcard is accepted only as a source; as a target it fails here, since no state can bear
  // that name.
  t.to = RequireState(to);
  // Lets the chained condition calls look up parameters; it is a plain pointer, valid only while
  // this controller lives.
  t.owner = this;
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Turns a name into an index and checks its kind; `use` only words the error message.
int AnimatorController::RequireParameter(std::string_view name, AnimatorParameter::Kind kind,
                                         std::string_view use) const {
  const int i = FindParameter(name);
  if (i < 0)
    Debug::Fatal("AnimatorController \"" + name_ + "\": " + std::string(use) +
                 " names undeclared parameter \"" + std::string(name) + "\"");
  // Indexing here relies on Debug::Fatal not returning for an undeclared name, when i is -1.
  if (parameters_[i].kind != kind)
    Debug::Fatal("AnimatorController \"" + name_ + "\": " + std::string(use) + " needs a " +
                 KindName(kind) + " but \"" + std::string(name) + "\" is a " +
                 KindName(parameters_[i].kind));
  return i;
}

int AnimatorController::RequireState(std::string_view name) const {
  const int i = FindState(name);
  if (i < 0)
    Debug::Fatal("AnimatorController \"" + name_ + "\": no state named \"" + std::string(name) +
                 "\"");
  return i;
}

// Checks event names clip by clip and lists each missing one once, even when several states share
// a clip.
std::vector<std::string> AnimatorController::Validate(const GameObject& target) const {
  std::vector<std::string> missing;
  for (const AnimatorState& s : states_) {
    if (!s.clip) continue;
    for (const AnimationClip::Event& e : s.clip->events())
      if (!target.HasCallable(e.name) &&
          std::find(missing.begin(), missing.end(), e.name) == missing.end())
        missing.push_back(e.name);
  }
  return missing;
}

std::vector<std::string> AnimatorController::MissingParts(const GameObject& root) const {
  std::vector<std::string> missing;
  // parts_ holds no duplicates, so the result needs no check for them.
  for (const std::string& p : parts_)
    if (!FindPart(root.transform(), p)) missing.push_back(p);
  return missing;
}

// Searches a child's whole subtree before its next sibling, so a deeper match in an earlier branch
// wins over a direct child later on. The root's own name is not compared.
Transform* AnimatorController::FindPart(const Transform& root, std::string_view part) {
  if (part.empty()) return const_cast<Transform*>(&root);
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == part) return child;
    if (Transform* t = FindPart(*child, part)) return t;
  }
  return nullptr;
}

// ---------------------------------------------------------------- transition builder

AnimatorTransition& AnimatorTransition::WhenTrue(std::string_view flag) {
  // Conditions accumulate, so chained calls narrow the transition and do not replace one another.
  conditions.push_back(
      {owner->RequireParameter(flag, AnimatorParameter::Kind::Bool, "a transition"),
       AnimatorCondition::Kind::IsTrue});
  return *this;
}

AnimatorTransition& AnimatorTransition::WhenFalse(std::string_view flag) {
  conditions.push_back(
      {owner->RequireParameter(flag, AnimatorParameter::Kind::Bool, "a transition"),
       AnimatorCondition::Kind::IsFalse});
  return *this;
}

AnimatorTransition& AnimatorTransition::OnTrigger(std::string_view trigger) {
  conditions.push_back(
      {owner->RequireParameter(trigger, AnimatorParameter::Kind::Trigger, "a transition"),
       AnimatorCondition::Kind::Triggered});
  return *this;
}

AnimatorTransition& AnimatorTransition::ExitTime(float normalizedTime) {
  // exitTime already defaults to 1, so this flag is what marks it as set.
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

AnimatorTransition& AnimatorTransition::Blend(float seconds) {
  // Negative lengths become 0, an instant cut; without this call the default of 0.1 s stays.
  blendDuration = seconds > 0 ? seconds : 0;
  return *this;
}
