#pragma once
#include <array>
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
  // The generator's whole state: two engines with equal states draw the same from here on.
  std::array<uint32_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }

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
