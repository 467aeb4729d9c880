#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

// Runs an animation set on the rig below its object. Every frame (scaled time,
// so fast-forward and pause apply) it takes at most one transition, advances the
// current state, fires the clip events it passed by calling the operation of that
// name on the components of its own object, and poses the rig parts, cross-fading
// from the pose a transition started from. A part channel the current state does
// not drive returns to its rest pose over the blend and is then left alone, so
// code and ragdolls may move it. Disabled, it neither advances nor poses: the
// pose freezes where it stands.
// Whether an animator poses its rig while no camera can see it.
enum class AnimatorCullingMode {
  AlwaysAnimate,  // pose every frame, seen or not
  // Off screen: time, transitions and events go on, the pose waits. Far from the cameras the
  // pose is also taken less often. For rigs whose pose nothing but the picture reads.
  CullUpdateTransforms,
};

class Animator : public Component {
 public:
  // Blend when a new animation set is swapped in, so a re-armed soldier does not pop.
  static constexpr float kSwapBlend = 0.15f;
  // A loop crossed more often than this in one frame fires its events this often only.
  static constexpr int kMaxCyclesPerFrame = 4;

  Animator() { ReserveParts(); }
  explicit Animator(ControllerPtr controller) {
    ReserveParts();
    SetController(std::move(controller), 0);
  }

  float speed = 1.0f;  // multiplies the scaled frame time; negative counts as 0
  // With CullUpdateTransforms the rig is posed only while a sphere of cullingRadius around
  // the object meets some camera's view (a scene without cameras sees everything). The pose
  // catches up on the first frame it is seen, and before the animator is switched off, so a
  // ragdoll taking over starts from the right pose.
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
  float cullingRadius = 2.5f;
  // With CullUpdateTransforms a rig seen from farther than this (world units to the nearest
  // camera) is posed on every second frame only, past twice this on every third, and so on up to
  // kMaxPoseInterval: a figure a few dozen pixels tall does not show a limb's step between two
  // frames. Rigs take their turns staggered, so a crowd's cost is spread evenly over the frames.
  // 0 poses every seen rig every frame.
  float fullRateDistance = 30.0f;
  static constexpr int kMaxPoseInterval = 3;
  // Each cycle of a looping state lasts up to this fraction longer or shorter than the clip,
  // drawn anew (from the scene's Random) on entering the state and at every loop. A crowd of
  // fighters then strikes out of step, and one fighter's blows do not tick like a clock; the
  // mean cycle stays the clip's length. 0 keeps every cycle exact.
  float loopTempoSpread = 0.0f;

  // Starts the set's default state with its parameters at their defaults.
  void SetController(ControllerPtr controller, float blend = kSwapBlend);
  const ControllerPtr& controller() const { return controller_; }

  // Unknown names (or a flag used as a trigger) stop the program: typos must show.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Jumps to a state at once; CrossFade blends into it.
  void Play(std::string_view state, float normalizedTime = 0.0f);
  void CrossFade(std::string_view state, float seconds);

  // Looks the rig parts up again (after parts were added or replaced).
  void Rebind() { bound_ = false; }

  // Valid until the animation set is swapped.
  std::string_view currentStateName() const;
  int currentState() const { return state_; }
  // Grows past 1: the integer part counts completed loops.
  float normalizedTime() const { return normalizedTime_; }
  bool isInTransition() const { return blending_; }

  void Update() override;
  void OnDisable() override;

  // Whether a sphere meets the view of some enabled camera (true when there is none).
  static bool AnyCameraSees(Vector3 center, float radius);
  // Distance from a point to the nearest enabled camera (0 when there is none, or too many).
  static float NearestCameraDistance(Vector3 point);
  // How often a rig this far from the cameras is posed under CullUpdateTransforms: every n-th
  // frame.
  int PoseInterval(float distance) const;
  // Rigs posed, rigs left unposed out of view (culled), and rigs seen but left for a later frame
  // by their distance (thinned), in the frames so far.
  static uint64_t posedCount() { return posed_; }
  static uint64_t culledCount() { return culled_; }
  static uint64_t thinnedCount() { return thinned_; }

 private:
  enum Channel : uint8_t { kRotation = 1, kPosition = 2, kScale = 4 };
  // What posing a part reads every frame, one cache line a part: a crowd's animators are each
  // visited once a frame, so every line they touch comes from memory.
  struct alignas(64) Binding {
    // The part and its handle as plain pointers, kept alive by the Ref in Held.
    Transform* part = nullptr;
    const Object::Handle* handle = nullptr;
    Quaternion restRotation;
    Vector3 restPosition, restScale;
    uint8_t dirty = 0;     // channels away from rest and not yet given back
    uint8_t animated = 0;  // channels the current state drives this frame
  };
  // The rest of a part's record, read when binding and cross-fading only.
  struct Held {
    Ref<Transform> transform;
    Quaternion fromRotation;  // the pose a cross-fade starts from
    Vector3 fromPosition, fromScale;
  };
  // This frame's sampled targets, one per binding: scratch shared by all animators (one thread
  // poses them one after the other), so it stays in the cache.
  struct Sample {
    Quaternion rotation;
    Vector3 position, scale;
  };

  // Room for a rig's parts taken when the animator is built, so that swapping animation sets in
  // a fight (a soldier re-armed) allocates nothing.
  static constexpr size_t kReservedParts = 32;
  void ReserveParts() {
    partBindings_.reserve(kReservedParts);
    bindings_.reserve(kReservedParts);
    held_.reserve(kReservedParts);
  }
  int RequireParameter(std::string_view name, AnimatorParameter::Kind kind,
                       std::string_view use) const;
  int RequireState(std::string_view name) const;
  void Bind();
  void EnterState(int state, float blend);
  void BeginBlend(float seconds);
  bool TryTransition();
  // Changes a parameter's value, noting that the transitions may hold differently now.
  void SetValue(int parameter, uint8_t value);
  // False when an event changed the set, the state or the enabled flag under us.
  bool Advance(float dt);
  void ApplyPose();

  ControllerPtr controller_;
  std::vector<uint8_t> values_;    // per parameter: flag value or trigger set
  std::vector<int> partBindings_;  // per controller part: index in bindings_, or -1
  std::vector<Binding> bindings_;  // every part this animator has posed, rest kept across sets
  std::vector<Held> held_;         // beside bindings_
  // Picks the tempo of the cycle about to begin (1 without loopTempoSpread).
  void DrawCycleTempo();

  int state_ = -1;
  float normalizedTime_ = 0;
  float cycleTempo_ = 1;    // speed factor of the current cycle of a looping state
  bool freshEntry_ = true;  // events at the entry time still due
  bool bound_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0, blendDuration_ = 0;
  float pendingBlend_ = 0;    // a swap's blend, begun once the new set is bound
  uint64_t generation_ = 0;   // bumped on every state or set change
  bool posePending_ = false;  // culled or thinned frames went by since the last pose
  bool outOfView_ = false;    // the last frame found no camera seeing the rig
  // Which frames of a thinned rate are this rig's: animators take turns in the order they are made.
  uint32_t poseTurn_ = nextPoseTurn_++;
  uint64_t valuesStamp_ = 0;  // bumped whenever a parameter's value changes
  // What the last search that took no transition saw, and the earliest exit time that alone
  // kept one from holding (infinity when none).
  struct Quiet {
    bool valid = false;
    uint64_t values = 0, generation = 0;
    size_t transitions = 0;
    float until = 0;
  } quiet_;
  static inline uint64_t posed_ = 0, culled_ = 0, thinned_ = 0;
  static inline uint32_t nextPoseTurn_ = 0;
};
