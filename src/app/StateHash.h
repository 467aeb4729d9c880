#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Scene;

// A digest of what a frame of the simulation decides: the pose of every active object, the
// health of every soldier and enemy, the coins, money and gems, and the state of the scene's
// random generator. Floats enter by their bit patterns, so a difference in the last bit of one
// position changes the digest. A run and its replay that give equal digests frame by frame have
// simulated the same game; the first frame where they differ is where a divergence began.
uint64_t HashState(const Scene& scene);

// The same digest in its parts, so a replay that goes its own way can say what went first:
// the poses, the health, the coins and wallet, or the random state.
struct StateDigest {
  uint64_t poses = 0, health = 0, wallet = 0, random = 0;
  bool operator==(const StateDigest&) const = default;
};
StateDigest DigestState(const Scene& scene);
// "poses and health", for the parts of `a` and `b` that differ; empty when none does.
std::string DifferingParts(const StateDigest& a, const StateDigest& b);

// One line of a hash log: "frame poses health wallet random", the parts in hex.
std::string HashLogLine(int64_t frame, const StateDigest& digest);
// What the digest reads, by name, one line per value: "pose <index> <object> x y z qx qy qz qw"
// and "health <index> <object> hp", every float as its bits in hex, in the digest's order. Two
// runs that part at a frame part first at the first of these lines that differs.
std::string DumpState(const Scene& scene);

// A digest of every regular file under a data folder, by relative path and contents, in path
// order: a replay made on other data is refused before it plays.
uint64_t HashDataFolder(const std::string& folder);

// The first index where the two lists differ (a list that stops early differs there); -1 when
// they are equal.
int64_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
