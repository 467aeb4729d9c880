#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

// bindings_ is deliberately kept: it holds the rest poses and the channels still away from rest,
// so parts the old set moved can return under the new one. The blend is merely noted here, because
// the new set's parts are not bound until the next Update. With a null or empty set state_ stays
// -1 and Update does nothing.
void Animator::SetController(ControllerPtr controller, float blend) {
  controller_ = std::move(controller);
  ++generation_;
  values_.clear();
  ++valuesStamp_;
  partBindings_.clear();
  bound_ = false;
  blending_ = false;
  normalizedTime_ = 0;
  freshEntry_ = true;
  state_ = -1;
  pendingBlend_ = blend > 0 ? blend : 0;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters())
    values_.push_back(p.kind == AnimatorParameter::Kind::Bool && p.defaultValue ? 1 : 0);
  if (!controller_->states().empty()) state_ = controller_->defaultState();
}

// ---------------------------------------------------------------- parameters

int Animator::RequireParameter(std::string_view name, AnimatorParameter::Kind kind,
                               std::string_view use) const {
  const std::string& owner = gameObject().name();
  if (!controller_)
    Debug::Fatal("Animator on \"" + owner + "\": " + std::string(use) + "(\"" + std::string(name) +
                 "\") without an animation set");
  const int i = controller_->FindParameter(name);
  if (i < 0)
    Debug::Fatal("Animator on \"" + owner + "\": " + std::string(use) + "(\"" + std::string(name) +
                 "\"): animation set \"" + controller_->name() + "\" has no such parameter");
  if (controller_->parameters()[i].kind != kind)
    Debug::Fatal(
        "Animator on \"" + owner + "\": " + std::string(use) + "(\"" + std::string(name) +
        "\"): in animation set \"" + controller_->name() + "\" it is a " +
        (kind == AnimatorParameter::Kind::Bool ? "trigger, not a flag" : "flag, not a trigger"));
  // The index also fits values_, which SetController fills with one entry per parameter in the
  // same order. A parameter added to the set afterwards would have no entry.
  return i;
}

void Animator::SetValue(int parameter, uint8_t value) {
  // Leaving the stamp alone when nothing changed lets code set the same flag every frame without
  // forcing a new transition search.
  if (values_[parameter] == value) return;
  values_[parameter] = value;
  ++valuesStamp_;
}

void Animator::SetBool(std::string_view name, bool value) {
  SetValue(RequireParameter(name, AnimatorParameter::Kind::Bool, "SetBool"), value ? 1 : 0);
}

bool Animator::GetBool(std::string_view name) const {
  return values_[RequireParameter(name, AnimatorParameter::Kind::Bool, "GetBool")] != 0;
}

// The trigger stays set until a transition that tests it is taken, ResetTrigger clears it or the
// set is swapped.
void Animator::SetTrigger(std::string_view name) {
  SetValue(RequireParameter(name, AnimatorParameter::Kind::Trigger, "SetTrigger"), 1);
}

void Animator::ResetTrigger(std::string_view name) {
  SetValue(RequireParameter(name, AnimatorParameter::Kind::Trigger, "ResetTrigger"), 0);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return values_[RequireParameter(name, AnimatorParameter::Kind::Trigger, "IsTriggerSet")] != 0;
}

// ---------------------------------------------------------------- states

int Animator::RequireState(std::string_view name) const {
  const int i = controller_ ? controller_->FindState(name) : -1;
  if (i < 0)
    Debug::Fatal("Animator on \"" + gameObject().name() + "\": no state \"" + std::string(name) +
                 "\" in animation set \"" + (controller_ ? controller_->name() : "(none)") + "\"");
  return i;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  EnterState(RequireState(state), 0);
  // This must follow EnterState, which zeroes the clock. The entry is still fresh, so after Play
  // at 0.5 an event at exactly 0.5 fires, while one at 0.25 is already behind.
  normalizedTime_ = std::max(0.0f, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float seconds) {
  EnterState(RequireState(state), seconds);
}

std::string_view Animator::currentStateName() const {
  if (!controller_ || state_ < 0) return {};
  return controller_->states()[state_].name;
}

void Animator::EnterState(int state, float blend) {
  state_ = state;
  normalizedTime_ = 0;
  freshEntry_ = true;
  ++generation_;
  DrawCycleTempo();
  BeginBlend(blend);
}

void Animator::DrawCycleTempo() {
  cycleTempo_ = 1;
  if (loopTempoSpread <= 0 || !controller_ || state_ < 0) return;
  const AnimatorState& s = controller_->states()[state_];
  if (!s.clip || !s.clip->loop()) return;
  // The cycle's length is drawn, not its speed, so the mean length is the clip's own.
  const float spread = std::min(loopTempoSpread, 0.9f);
  cycleTempo_ = 1.0f / Random::Range(1.0f - spread, 1.0f + spread);
}

void Animator::BeginBlend(float seconds) {
  // Before the first binding the parts still stand at rest: nothing to fade from.
  if (seconds <= 0 || !bound_) {
    blending_ = false;
    return;
  }
  for (Held& h : held_) {
    if (Transform* t = h.transform.get()) {
      h.fromRotation = t->localRotation();
      h.fromPosition = t->localPosition();
      h.fromScale = t->localScale();
    }
  }
  blending_ = true;
  blendElapsed_ = 0;
  blendDuration_ = seconds;
}

bool Animator::TryTransition() {
  const AnimatorController& c = *controller_;
  // Whether a transition holds depends on the parameters, the state and, through exit times,
  // on the clock. While the first two stay as they were at the last search that found none,
  // nothing can hold before the clock reaches the earliest exit time that alone stood in the
  // way: an army standing still does not search its sets every frame.
  if (quiet_.valid && quiet_.values == valuesStamp_ && quiet_.generation == generation_ &&
      quiet_.transitions == c.transitions().size() && normalizedTime_ < quiet_.until)
    return false;
  float until = std::numeric_limits<float>::infinity();
  // Transitions from any state are tried before those of the current state, and within a pass the
  // first that holds wins, so the order in which they were added is their priority.
  for (int pass = 0; pass < 2; ++pass) {
    const int from = pass == 0 ? AnimatorController::kAnyStateIndex : state_;
    for (const AnimatorTransition& t : c.transitions()) {
      if (t.from != from) continue;
      bool hasTrigger = false, holds = true;
      for (const AnimatorCondition& cond : t.conditions) {
        const bool v = values_[cond.parameter] != 0;
        switch (cond.kind) {
          case AnimatorCondition::Kind::IsTrue:
            holds = holds && v;
            break;
          case AnimatorCondition::Kind::IsFalse:
            holds = holds && !v;
            break;
          case AnimatorCondition::Kind::Triggered:
            holds = holds && v;
            hasTrigger = true;
            break;
        }
      }
      if (!holds) continue;
      // A flag-only way from any state into the state it is in would restart it every frame.
      if (from == AnimatorController::kAnyStateIndex && t.to == state_ && !hasTrigger) continue;
      if (t.hasExitTime && normalizedTime_ < t.exitTime) {
        // Only transitions whose conditions already hold get here, so this collects the times at
        // which the clock alone could let one through. If the sole candidate exits at 4, searches
        // are skipped until normalizedTime_ reaches 4.
        until = std::min(until, t.exitTime);
        continue;
      }
      // Triggers are used up only by the transition that is taken. One still waiting for its exit
      // time leaves them set for later frames.
      for (const AnimatorCondition& cond : t.conditions)
        if (cond.kind == AnimatorCondition::Kind::Triggered) SetValue(cond.parameter, 0);
      quiet_.valid = false;
      EnterState(t.to, t.blendDuration);
      return true;
    }
  }
  // The number of transitions is remembered as well, so adding one to the shared controller ends
  // the quiet period.
  quiet_ = {true, valuesStamp_, generation_, c.transitions().size(), until};
  return false;
}

// ---------------------------------------------------------------- playback

void Animator::Bind() {
  bound_ = true;
  const std::vector<std::string>& parts = controller_->parts();
  partBindings_.assign(parts.size(), -1);
  for (size_t i = 0; i < parts.size(); ++i) {
    Transform* t = AnimatorController::FindPart(transform(), parts[i]);
    if (!t) continue;
    int found = -1;
    for (size_t j = 0; j < held_.size(); ++j)
      if (held_[j].transform.get() == t) {
        found = static_cast<int>(j);
        break;
      }
    if (found < 0) {
      Held h;
      h.transform = Ref<Transform>(t);
      held_.push_back(h);
      Binding b;
      b.part = t;
      b.handle = t->handle().get();
      b.restRotation = t->localRotation();
      b.restPosition = t->localPosition();
      b.restScale = t->localScale();
      bindings_.push_back(b);
      found = static_cast<int>(bindings_.size()) - 1;
    }
    partBindings_[i] = found;
  }
}

bool Animator::Advance(float dt) {
  if (blending_) blendElapsed_ += dt;
  const AnimatorState& s = controller_->states()[state_];
  const float length = s.clip ? s.clip->length() : 1.0f;
  const float prev = normalizedTime_;
  const float next = prev + dt * std::max(s.speed, 0.0f) * cycleTempo_ / length;
  if (!(next > prev)) return true;  // no time passed: paused clocks fire nothing
  normalizedTime_ = next;
  if (s.clip && s.clip->loop() && std::floor(next) > std::floor(prev)) DrawCycleTempo();
  const bool inclusive = freshEntry_;
  freshEntry_ = false;
  if (!s.clip || s.clip->events().empty()) return true;

  // An event may replace the set; keep this one (and so this clip) alive meanwhile.
  const ControllerPtr hold = controller_;
  const uint64_t generation = generation_;
  const auto& events = s.clip->events();
  int firstCycle = 0, lastCycle = 0;
  if (s.clip->loop()) {
    firstCycle = static_cast<int>(std::floor(prev));
    lastCycle = std::min(static_cast<int>(std::floor(next)), firstCycle + kMaxCyclesPerFrame);
  }
  for (int cycle = firstCycle; cycle <= lastCycle; ++cycle) {
    for (const AnimationClip::Event& e : events) {
      const float at = static_cast<float>(cycle) + e.normalizedTime;
      const bool after = inclusive ? at >= prev : at > prev;
      if (!after || at > next) continue;
      GameObject& owner = gameObject();
      if (!owner.HasCallable(e.name))
        Debug::Fatal("Animator on \"" + owner.name() + "\": event \"" + e.name + "\" of clip \"" +
                     s.clip->name() + "\" (state \"" + s.name + "\", animation set \"" +
                     controller_->name() + "\") is offered by no component of the object");
      owner.CallByName(e.name);
      // The event may have swapped the set, changed state or switched us off.
      if (generation != generation_ || !isActiveAndEnabled()) return false;
    }
  }
  return true;
}

void Animator::ApplyPose() {
  static std::vector<Sample> samples = [] {
    std::vector<Sample> v;
    v.reserve(kReservedParts);
    return v;
  }();
  if (samples.size() < bindings_.size()) samples.resize(bindings_.size());
  // A crowd's parts lie scattered through memory. Their handles are asked for up front, and the
  // live parts' transforms before the writes, so the loads overlap each other and the sampling
  // instead of stalling the writing loop one by one.
  for (Binding& b : bindings_) {
    b.animated = 0;
    __builtin_prefetch(b.handle);
  }
  const AnimatorState& s = controller_->states()[state_];
  if (s.clip) {
    const AnimationClip& clip = *s.clip;
    const float time = normalizedTime_ * clip.length();
    const auto& curves = clip.curves();
    const size_t n = std::min(curves.size(), s.curveParts.size());
    for (size_t k = 0; k < n; ++k) {
      const int bi = partBindings_[s.curveParts[k]];
      if (bi < 0) continue;
      Binding& b = bindings_[bi];
      Sample& out = samples[bi];
      const AnimationClip::Curve& curve = curves[k];
      if (!curve.rotation.empty()) {
        out.rotation = b.restRotation * clip.SampleRotation(curve, time);
        b.animated |= kRotation;
      }
      if (!curve.position.empty()) {
        out.position = b.restPosition + clip.SamplePosition(curve, time);
        b.animated |= kPosition;
      }
      if (!curve.scale.empty()) {
        out.scale = Vector3::Scale(b.restScale, clip.SampleScale(curve, time));
        b.animated |= kScale;
      }
    }
  }

  float w = blending_ && blendDuration_ > 0 ? Mathf::Clamp01(blendElapsed_ / blendDuration_) : 1;
  if (w > 0.9999f) w = 1;  // frame times summed in floats land a hair short of the end
  const bool fading = blending_ && w < 1.0f;
  // A rig culled by the cameras is one whose pose only the picture reads: it may take cheaper,
  // slightly different rotations. Every other rig keeps the exact ones (a soldier's hand mount
  // places the weapon it fires).
  const bool drawnOnly = cullingMode == AnimatorCullingMode::CullUpdateTransforms;
  for (const Binding& b : bindings_)
    if ((b.animated | b.dirty) && b.handle->target) b.part->PrefetchPose();
  for (size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    const uint8_t involved = b.animated | b.dirty;
    if (!involved) continue;
    if (!b.handle->target) continue;  // the part was destroyed
    Transform* t = b.part;
    const Sample& in = samples[i];
    const Held& h = held_[i];
    if (involved & kRotation) {
      const Quaternion target = (b.animated & kRotation) ? in.rotation : b.restRotation;
      if (drawnOnly) {
        // A normalised straight blend walks the slerp's arc, only at an uneven pace, which a
        // fade of a fraction of a second does not show; it costs a square root instead of an
        // arc cosine and two sines. The key samples are unit already.
        t->SetUnitLocalRotation(blending_ ? Quaternion::Lerp(h.fromRotation, target, w) : target);
      } else {
        t->SetLocalRotation(blending_ ? Quaternion::Slerp(h.fromRotation, target, w) : target);
      }
    }
    if (involved & kPosition) {
      const Vector3 target = (b.animated & kPosition) ? in.position : b.restPosition;
      t->SetLocalPosition(blending_ ? Vector3::Lerp(h.fromPosition, target, w) : target);
    }
    if (involved & kScale) {
      const Vector3 target = (b.animated & kScale) ? in.scale : b.restScale;
      t->SetLocalScale(blending_ ? Vector3::Lerp(h.fromScale, target, w) : target);
    }
    b.dirty = fading ? involved : b.animated;
  }
  if (blending_ && !fading) blending_ = false;
}

namespace {

// What a camera sees, taken once a frame for all the animators that ask.
struct View {
  Vector3 position;
  Quaternion toLocal;
  bool orthographic = false;
  float halfWidth = 0, halfHeight = 0;  // at unit depth, or in world units when orthographic
  float nearPlane = 0, farPlane = 0;
};
constexpr int kMaxViews = 8;
View views[kMaxViews];
int viewCount = 0;
bool tooManyCameras = false;
int viewsFrame = -1;
const Scene* viewsScene = nullptr;

void TakeViews() {
  viewCount = 0;
  tooManyCameras = false;
  for (const Camera* c : Camera::allCameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (viewCount == kMaxViews) {
      tooManyCameras = true;  // rare enough to treat as "everything is seen"
      return;
    }
    View& v = views[viewCount++];
    const Transform& t = c->transform();
    v.position = t.position();
    v.toLocal = Quaternion::Inverse(t.rotation());
    v.orthographic = c->orthographic;
    const float aspect = c->aspect();
    if (c->orthographic) {
      v.halfHeight = c->orthographicSize;
    } else {
      v.halfHeight = Mathf::Tan(c->fieldOfView * Mathf::kDeg2Rad * 0.5f);
    }
    v.halfWidth = v.halfHeight * aspect;
    v.nearPlane = c->nearClipPlane;
    v.farPlane = c->farClipPlane;
  }
}

// The sphere is moved into camera space, where z is depth along the view. Taking absolute x and y
// lets one test cover both opposite sides. Near the edges where planes meet it can accept a sphere
// just outside, which costs a pose but hides nothing.
bool Sees(const View& v, Vector3 center, float r) {
  const Vector3 p = v.toLocal * (center - v.position);
  if (p.z < v.nearPlane - r || p.z > v.farPlane + r) return false;
  if (v.orthographic)
    return std::fabs(p.x) <= v.halfWidth + r && std::fabs(p.y) <= v.halfHeight + r;
  // Distance to each side plane of the pyramid, whose normals are (1, 0, -k) normalised.
  const float kx = v.halfWidth, ky = v.halfHeight;
  // The plane distance (|x| - k * z) / sqrt(1 + k * k) must not exceed r; both sides are
  // multiplied by the root. With k = 1, z = 10 and r = 1, |x| may reach about 11.41.
  return (std::fabs(p.x) - kx * p.z) <= r * std::sqrt(1 + kx * kx) &&
         (std::fabs(p.y) - ky * p.z) <= r * std::sqrt(1 + ky * ky);
}

void TakeViewsOnce() {
  const Scene* scene = Scene::Active();
  if (viewsFrame != Time::frameCount() || viewsScene != scene) {
    viewsFrame = Time::frameCount();
    viewsScene = scene;
    TakeViews();
  }
}

}  // namespace

bool Animator::AnyCameraSees(Vector3 center, float radius) {
  TakeViewsOnce();
  if (viewCount == 0 || tooManyCameras) return true;
  for (int i = 0; i < viewCount; ++i)
    if (Sees(views[i], center, radius)) return true;
  return false;
}

float Animator::NearestCameraDistance(Vector3 point) {
  TakeViewsOnce();
  if (viewCount == 0 || tooManyCameras) return 0;
  float nearest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < viewCount; ++i)
    nearest = std::min(nearest, (point - views[i].position).sqrMagnitude());
  return std::sqrt(nearest);
}

int Animator::PoseInterval(float distance) const {
  if (!(fullRateDistance > 0) || !(distance >= fullRateDistance)) return 1;
  const float steps = std::floor(distance / fullRateDistance);
  return steps >= kMaxPoseInterval - 1 ? kMaxPoseInterval : 1 + static_cast<int>(steps);
}

void Animator::Update() {
  if (!controller_ || state_ < 0) return;
  if (!bound_) {
    Bind();
    if (pendingBlend_ > 0) BeginBlend(pendingBlend_);
    pendingBlend_ = 0;
  }
  TryTransition();
  if (!Advance(Time::deltaTime() * std::max(speed, 0.0f))) return;
  if (cullingMode == AnimatorCullingMode::CullUpdateTransforms) {
    const Vector3 at = transform().position();
    if (!AnyCameraSees(at, cullingRadius)) {
      posePending_ = true;
      outOfView_ = true;
      ++culled_;
      return;
    }
    // Coming into view it is posed at once, whatever its turn.
    const int every = fullRateDistance > 0 ? PoseInterval(NearestCameraDistance(at)) : 1;
    if (!outOfView_ && every > 1 &&
        (static_cast<uint32_t>(Time::frameCount()) + poseTurn_) % static_cast<uint32_t>(every) !=
            0) {
      posePending_ = true;
      ++thinned_;
      return;
    }
    outOfView_ = false;
  }
  posePending_ = false;
  ++posed_;
  ApplyPose();
}

void Animator::OnDisable() {
  // Frozen poses must be the true ones: a ragdoll takes over from here.
  if (posePending_ && controller_ && state_ >= 0 && bound_) {
    posePending_ = false;
    ApplyPose();
  }
}
