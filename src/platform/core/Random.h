#pragma once
#include <cstdint>

// Seedable generator (xoshiro128**). Our own so a seed gives the same game on
// every standard library. Random:: statics use the active scene's engine.
class RandomEngine {
 public:
  explicit RandomEngine(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t Next();
  // Uniform in [a, b); a when b <= a.
  int Range(int a, int b);
  // Uniform in [a, b].
  float Range(float a, float b);
  float Value();  // [0, 1]

 private:
  uint32_t s_[4];
};

class Random {
 public:
  static int Range(int a, int b);
  static float Range(float a, float b);
  static float value();
  // The engine of the active scene (a process-wide fallback when there is none).
  static RandomEngine& Engine();
};
