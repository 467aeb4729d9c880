#pragma once
#include <cstdint>
#include <vector>

class Scene;

// A digest of what a frame of the simulation decides: the pose of every active object, the
// health of every soldier and enemy, the coins, money and gems, and the state of the scene's
// random generator. Floats enter by their bit patterns, so a difference in the last bit of one
// position changes the digest. A run and its replay that give equal digests frame by frame have
// simulated the same game; the first frame where they differ is where a divergence began.
uint64_t HashState(const Scene& scene);

// The first index where the two lists differ (a list that stops early differs there); -1 when
// they are equal.
int64_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
