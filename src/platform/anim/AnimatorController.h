#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

class GameObject;
class Transform;
class AnimatorController;

// One parameter of a controller: a flag that holds its value, or a trigger that
// stays set until a transition uses it (or ResetTrigger clears it).
struct AnimatorParameter {
  enum class Kind { Bool, Trigger };
  std::string name;
  Kind kind;
  bool defaultValue;
};

struct AnimatorCondition {
  enum class Kind { IsTrue, IsFalse, Triggered };
  int parameter;
  Kind kind;
};

struct AnimatorState {
  std::string name;
  ClipPtr clip;  // may be empty: the state then holds the pose it was entered with
  float speed = 1.0f;
  // Per curve of the clip, its index in the controller's part list.
  std::vector<int> curveParts;
};

// A way out of a state (or out of any state). Every condition must hold; with an
// exit time the state must also have played that far (normalised, so 1 is the end
// of a non-looping clip and 2 two cycles of a looping one).
struct AnimatorTransition {
  int from;  // state index, or kAnyStateIndex
  int to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float blendDuration = 0.1f;  // seconds of cross-fade

  // Builder steps; the controller checks names and kinds as they are given.
  AnimatorTransition& WhenTrue(std::string_view flag);
  AnimatorTransition& WhenFalse(std::string_view flag);
  AnimatorTransition& OnTrigger(std::string_view trigger);
  AnimatorTransition& ExitTime(float normalizedTime);
  AnimatorTransition& Blend(float seconds);

  const AnimatorController* owner = nullptr;
};

// An animation set: parameters, states with clips, transitions. One controller is
// shared by every animator of a unit type and may be swapped in at run time, so
// it holds no per-object state. Build it fully before handing it to animators.
//
//   auto c = std::make_shared<AnimatorController>("Soldier");
//   c->AddBool("isRunning").AddTrigger("grab");
//   c->AddState("Idle", idle).AddState("Run", run).AddState("Grab", grab);
//   c->AddTransition("Idle", "Run").WhenTrue("isRunning").Blend(0.15f);
//   c->AddTransition(AnimatorController::kAnyState, "Grab").OnTrigger("grab");
//   c->AddTransition("Grab", "Idle").ExitTime(1.0f);
class AnimatorController {
 public:
  static constexpr std::string_view kAnyState = "Any State";
  static constexpr int kAnyStateIndex = -1;

  explicit AnimatorController(std::string name) : name_(std::move(name)) {}
  AnimatorController(const AnimatorController&) = delete;
  AnimatorController& operator=(const AnimatorController&) = delete;

  const std::string& name() const { return name_; }

  AnimatorController& AddBool(std::string_view name, bool defaultValue = false);
  AnimatorController& AddTrigger(std::string_view name);
  // The first state added is the default until SetDefaultState says otherwise.
  AnimatorController& AddState(std::string_view name, ClipPtr clip, float speed = 1.0f);
  AnimatorController& SetDefaultState(std::string_view name);
  // Transitions are tried in the order added, those from any state first. An
  // any-state transition leads into the state already playing only when it has a
  // trigger, which restarts that state (a second "stun" stuns afresh).
  AnimatorTransition& AddTransition(std::string_view from, std::string_view to);

  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
  int defaultState() const { return defaultState_; }
  // Every rig part any clip animates; AnimatorState::curveParts index it.
  const std::vector<std::string>& parts() const { return parts_; }

  // Event names of any clip that no component of `target` offers; empty when
  // the set fits the object.
  std::vector<std::string> Validate(const GameObject& target) const;
  // Part names that cannot be found under `root` (the animator's object).
  std::vector<std::string> MissingParts(const GameObject& root) const;

  // A part is the first object of that name below `root`, depth first; "" is root itself.
  static Transform* FindPart(const Transform& root, std::string_view part);

 private:
  friend struct AnimatorTransition;
  int RequireParameter(std::string_view name, AnimatorParameter::Kind kind,
                       std::string_view use) const;
  int RequireState(std::string_view name) const;

  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::deque<AnimatorTransition> transitions_;  // stable references for the builder
  std::vector<std::string> parts_;
  int defaultState_ = 0;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;
