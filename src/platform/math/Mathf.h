#pragma once
#include <algorithm>
#include <cmath>

#include "platform/math/PortableMath.h"

// Scalar helpers shared by every layer. Angles in degrees unless a name says radians.
struct Mathf {
  static constexpr float kPi = 3.14159265358979323846f;
  static constexpr float kDeg2Rad = kPi / 180.0f;
  static constexpr float kRad2Deg = 180.0f / kPi;
  static constexpr float kEpsilon = 1e-6f;

  // The elementary functions of the simulation: the same bits natively and in the browser
  // (PortableMath.h); std::sin and the others differ between C libraries in the last bit.
  // Radians. std::sqrt, std::fabs, std::floor and std::fmod are exact everywhere and stay.
  static float Sin(float x) { return PortableMath::Sin(x); }
  static float Cos(float x) { return PortableMath::Cos(x); }
  static float Tan(float x) { return PortableMath::Tan(x); }
  static float Atan(float x) { return PortableMath::Atan(x); }
  static float Atan2(float y, float x) { return PortableMath::Atan2(y, x); }
  static float Asin(float x) { return PortableMath::Asin(x); }
  static float Acos(float x) { return PortableMath::Acos(x); }
  static float Exp(float x) { return PortableMath::Exp(x); }
  static float Log(float x) { return PortableMath::Log(x); }
  static float Pow(float x, float y) { return PortableMath::Pow(x, y); }
  static float Cbrt(float x) { return PortableMath::Cbrt(x); }

  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
  }
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
  }
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  static bool Approximately(float a, float b) {
    // The tolerance is relative above magnitude 1 and fixed at 1e-6 below it: near 1000 it is
    // about 0.001.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
  }
  // Wraps t into [0, length).
  static float Repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    // Rounding can land on length itself, for example with a tiny negative t, and the range
    // excludes it.
    return r >= length ? 0.0f : r;
  }
  static float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 stays 4 in the doubled period and folds back to 2.
    return length - std::fabs(t - length);
  }
  // Shortest signed difference between two angles, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    return d > 180.0f ? d - 360.0f : d;
  }
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Steps from current without wrapping the result: 350 towards 10 by 5 aims at 370 and returns
    // 355.
    return MoveTowards(current, current + d, maxDelta);
  }
  // Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  static float Round(float v) { return std::nearbyint(v); }
  static float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // Cubic with zero slope at both ends: 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }
  // Critically damped spring towards target; velocity is carried between calls.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float deltaTime, float maxSpeed = INFINITY);
};
