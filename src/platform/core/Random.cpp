/*
 * Generates repeatable random numbers with xoshiro128**, its state filled from one 64-bit seed by
 * SplitMix64. The static Random functions draw from the active scene's engine, so each draw shifts
 * the results of later ones there.
 */
#include "platform/core/Random.h"

#include "platform/core/Scene.h"

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomEngine::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would yield zeros for good, since shifts and XORs cannot leave it.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomEngine::Next() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int RandomEngine::Range(int a, int b) {
  // The upper bound is excluded; an empty range returns a without using up a draw.
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Scales the draw by its high bits instead of a modulo: for Range(0, 10), a draw of 2147483648
  // gives 5.
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

float RandomEngine::Value() {
  // The top 24 bits fit a float exactly, and both 0 and 1 can come out.
  return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float RandomEngine::Range(float a, float b) {
  return a + (b - a) * Value();
}

RandomEngine& Random::Engine() {
  static RandomEngine fallback(12345);
  Scene* s = Scene::Active();
  return s ? s->random() : fallback;
}

int Random::Range(int a, int b) {
  return Engine().Range(a, b);
}
float Random::Range(float a, float b) {
  return Engine().Range(a, b);
}
float Random::value() {
  return Engine().Value();
}
