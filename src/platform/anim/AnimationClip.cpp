/*
 * Builds keyframe curves for named parts and samples them at a clip time. The authoring calls find
 * or create a part's curve and insert keys in time order. Locate relies on that order to pick the
 * two keys around a time, and the Sample methods blend between them. Rotate also prepares the arcs
 * between neighbouring keys, which SampleRotation looks up by the index of the earlier key.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/math/Mathf.h"

namespace {

template <class T>
void InsertKey(std::vector<AnimationClip::Key<T>>& keys, float time, T value, Ease ease) {
  // Finds the first key not earlier than time. An exactly equal time is overwritten, so no two
  // keys of a channel share a time.
  auto it = std::lower_bound(keys.begin(), keys.end(), time,
                             [](const AnimationClip::Key<T>& k, float t) { return k.time < t; });
  if (it != keys.end() && it->time == time) {
    *it = {time, value, ease};
  } else {
    keys.insert(it, {time, value, ease});
  }
}

}  // namespace

// A zero or negative length becomes a millisecond, which keeps the period positive for wrapping
// and for callers that divide by it.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length > 0 ? length : 1e-3f), loop_(loop) {}

AnimationClip::Curve& AnimationClip::CurveFor(std::string_view part) {
  for (Curve& c : curves_)
    if (c.part == part) return c;
  // The returned reference holds only until another part is added, since growing the vector may
  // move the curves.
  curves_.push_back(Curve{std::string(part), {}, {}, {}, {}});
  return curves_.back();
}

AnimationClip& AnimationClip::Rotate(std::string_view part, float time, Vector3 euler, Ease ease) {
  Curve& curve = CurveFor(part);
  InsertKey(curve.rotation, time, Quaternion::Euler(euler), ease);
  // A new key changes the arcs on both sides of it and shifts later indices, so all are rebuilt.
  // With three keys, arc 2 runs from key 2 back to key 0; a lone key gets an arc to itself.
  const size_t n = curve.rotation.size();
  curve.rotationPaths.resize(n);
  for (size_t i = 0; i < n; ++i)
    curve.rotationPaths[i] =
        Quaternion::SlerpPath::Between(curve.rotation[i].value, curve.rotation[(i + 1) % n].value);
  return *this;
}

AnimationClip& AnimationClip::Move(std::string_view part, float time, Vector3 offset, Ease ease) {
  InsertKey(CurveFor(part).position, time, offset, ease);
  return *this;
}

AnimationClip& AnimationClip::Scale(std::string_view part, float time, Vector3 factor, Ease ease) {
  InsertKey(CurveFor(part).scale, time, factor, ease);
  return *this;
}

AnimationClip& AnimationClip::Pose(
    float time, std::initializer_list<std::pair<std::string_view, Vector3>> eulers, Ease ease) {
  // A part listed twice keeps the later rotation, as Rotate replaces the key at that time.
  for (const auto& [part, euler] : eulers) Rotate(part, time, euler, ease);
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float normalizedTime, std::string name) {
  const float t = Mathf::Clamp01(normalizedTime);
  // Events at the same time stay in the order they were added.
  auto it = std::upper_bound(events_.begin(), events_.end(), t,
                             [](float v, const Event& e) { return v < e.normalizedTime; });
  events_.insert(it, Event{t, std::move(name)});
  return *this;
}

const AnimationClip::Curve* AnimationClip::FindCurve(std::string_view part) const {
  for (const Curve& c : curves_)
    if (c.part == part) return &c;
  return nullptr;
}

float AnimationClip::ApplyEase(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  // Each curve maps 0 to 0 and 1 to 1, so keys are met exactly. At t = 0.5, In gives 0.25, Out
  // 0.75 and InOut 0.5.
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::In:
      return t * t;
    case Ease::Out:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOut:
      return t * t * (3.0f - 2.0f * t);
  }
  return t;
}

template <class T>
bool AnimationClip::Locate(const std::vector<Key<T>>& keys, float time, size_t& a, size_t& b,
                           float& f) const {
  if (keys.empty()) return false;
  const size_t lastIndex = keys.size() - 1;
  const Key<T>& first = keys.front();
  const Key<T>& last = keys.back();
  float t = loop_ ? Mathf::Repeat(time, length_) : Mathf::Clamp(time, 0.0f, length_);
  if (keys.size() == 1 || (!loop_ && t <= first.time)) {
    a = b = 0;
    f = 0;
    return true;
  }
  if (!loop_ && t >= last.time) {
    a = b = lastIndex;
    f = 0;
    return true;
  }
  if (t < first.time || t >= last.time) {
    // Across the loop's wrap: from the last key to the first one a length later.
    const float span = first.time + length_ - last.time;
    // With length 2 and keys at 0.25 and 1.5, span is 0.75. Time 1.75 is 0.25 into it and time 0
    // is 0.5 into it, a third and two thirds of the way before easing.
    const float into = t >= last.time ? t - last.time : t + length_ - last.time;
    a = lastIndex;
    b = 0;
    // The ease belongs to the key being entered, here the first. Keys at both 0 and the full
    // length leave no span, so the division is skipped.
    f = span > 1e-6f ? ApplyEase(first.ease, into / span) : 1.0f;
    return true;
  }
  // Here t is at or after the first key and before the last, so next is neither begin nor end and
  // prev exists. On a key's exact time, prev is that key and the factor is 0.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key<T>& k) { return v < k.time; });
  auto prev = next - 1;
  const float span = next->time - prev->time;
  a = static_cast<size_t>(prev - keys.begin());
  b = a + 1;
  f = span > 1e-6f ? ApplyEase(next->ease, (t - prev->time) / span) : 1.0f;
  return true;
}

Quaternion AnimationClip::SampleRotation(const Curve& curve, float time) const {
  size_t a, b;
  float f;
  if (!Locate(curve.rotation, time, a, b, f)) return Quaternion::identity();
  // A held key must return before the arcs are used, because arc a leads away to the next key.
  if (a == b) return curve.rotation[a].value;
  // The same bits as a slerp from key to key, its arc worked out once when the clip was made.
  if (curve.rotationPaths.size() == curve.rotation.size())
    return curve.rotationPaths[a].At(Mathf::Clamp01(f));
  return Quaternion::Slerp(curve.rotation[a].value, curve.rotation[b].value, f);
}

Vector3 AnimationClip::SamplePosition(const Curve& curve, float time) const {
  size_t a, b;
  float f;
  if (!Locate(curve.position, time, a, b, f)) return Vector3::zero();
  // A held key needs no special case: a equals b, so both ends of the blend are the same.
  return Vector3::LerpUnclamped(curve.position[a].value, curve.position[b].value, f);
}

Vector3 AnimationClip::SampleScale(const Curve& curve, float time) const {
  size_t a, b;
  float f;
  if (!Locate(curve.scale, time, a, b, f)) return Vector3::one();
  return Vector3::LerpUnclamped(curve.scale[a].value, curve.scale[b].value, f);
}
