#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// How a curve travels into a key from the key before it. Toy-soldier motion
// lives on this: slow anticipation (InOut), a snapping strike (In), a settling
// follow-through (Out).
enum class Ease { Linear, In, Out, InOut };

// Keyframed motion of named rig parts plus events at normalised times.
//
// Keys are relative to the part's rest pose (its pose when the animator first
// saw it): rotation = rest * key, position = rest + key, scale = rest (per axis) * key.
// A humanoid rig rests with identity rotations, so its rotation keys read as
// plain local Euler angles. Key times are seconds; a looping clip that does not
// key its length travels from its last key back to its first across the wrap,
// so a cycle needs no closing key.
class AnimationClip {
 public:
  template <class T>
  struct Key {
    float time;
    T value;
    Ease ease;
  };
  // One rig part's channels; an empty channel leaves that part of the pose alone.
  struct Curve {
    std::string part;  // object name under the animator; "" is the animator's own object
    std::vector<Key<Quaternion>> rotation;
    std::vector<Key<Vector3>> position;
    std::vector<Key<Vector3>> scale;
    // The way from each rotation key to the next (the last one's to the first, across a loop's
    // wrap), kept beside the keys by Rotate: every animator sampling the clip walks the same ways.
    std::vector<Quaternion::SlerpPath> rotationPaths;
  };
  struct Event {
    float normalizedTime;  // in [0, 1]
    std::string name;      // a callable operation of the animator's object
  };

  AnimationClip(std::string name, float length, bool loop);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<Curve>& curves() const { return curves_; }
  // Sorted by normalised time.
  const std::vector<Event>& events() const { return events_; }

  // Authoring. A key at an existing time of the same channel replaces it.
  AnimationClip& Rotate(std::string_view part, float time, Vector3 euler, Ease ease = Ease::InOut);
  AnimationClip& Move(std::string_view part, float time, Vector3 offset, Ease ease = Ease::InOut);
  AnimationClip& Scale(std::string_view part, float time, Vector3 factor, Ease ease = Ease::InOut);
  // Several parts' rotations at one moment: a pose of the whole body reads as one line.
  AnimationClip& Pose(float time,
                      std::initializer_list<std::pair<std::string_view, Vector3>> eulers,
                      Ease ease = Ease::InOut);
  AnimationClip& AddEvent(float normalizedTime, std::string name);

  const Curve* FindCurve(std::string_view part) const;

  // Sampling at a clip time in seconds (wrapped for loops, clamped otherwise).
  // An empty channel samples as the identity of its kind.
  Quaternion SampleRotation(const Curve& curve, float time) const;
  Vector3 SamplePosition(const Curve& curve, float time) const;
  Vector3 SampleScale(const Curve& curve, float time) const;

  static float ApplyEase(Ease ease, float t);

 private:
  Curve& CurveFor(std::string_view part);
  // Finds the two keys around `time` (b is a + 1, or 0 after the last key, or a itself where
  // the curve holds still) and the eased factor between them.
  template <class T>
  bool Locate(const std::vector<Key<T>>& keys, float time, size_t& a, size_t& b, float& f) const;

  std::string name_;
  float length_;
  bool loop_;
  std::vector<Curve> curves_;
  std::vector<Event> events_;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;
