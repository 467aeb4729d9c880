/*
 * Reduces a scene to four running 64-bit digests, one each for poses, health, wallet and random
 * state, so that two runs can be compared frame by frame. The single-value hash is folded from
 * those four, the log line prints them, and the naming of differing parts compares them pairwise.
 * The text dump walks the same poses and health in the same order, so both walks must change
 * together. Data folders go through the same digest, by file name and contents.
 */
#include "app/StateHash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "army/HealthController.h"
#include "enemies/HealthControllerEnemy.h"
#include "match/GameManager.h"
#include "meta/MenuController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {

// FNV-1a over 64 bits: order-sensitive, cheap, and with no state of its own to seed.
class Digest {
 public:
  // Mixes in the bytes alone, not their count, so callers with data of varying length must mark
  // where each piece ends.
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  // Works on the bits, not the value: 0.0 and -0.0 compare equal as floats but give different
  // digests.
  void Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  // Narrower counts widen to 64 bits first, so each one feeds eight bytes, in the machine's own
  // byte order.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

StateDigest DigestState(const Scene& scene) {
  Digest poses, health, wallet, random;
  // Scene order is creation order, the same in a run and its replay.
  for (const Transform* t : scene.FindObjectsOfType<Transform>()) {
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) poses.Float(v);
  }
  // Soldiers and then enemies feed one digest, so swapping these loops would change its value for
  // the same scene.
  for (const HealthController* h : scene.FindObjectsOfType<HealthController>())
    health.Float(h->currentHealth);
  for (const HealthControllerEnemy* h : scene.FindObjectsOfType<HealthControllerEnemy>())
    health.Float(h->currentHealth);
  for (const GameManager* gm : scene.FindObjectsOfType<GameManager>()) wallet.Int(gm->coinCount);
  for (const MenuController* mc : scene.FindObjectsOfType<MenuController>()) {
    wallet.Int(mc->moneyCount);
    wallet.Int(mc->gemCount);
  }
  for (uint32_t word : scene.random().state()) random.Int(static_cast<int64_t>(word));
  return {poses.value(), health.value(), wallet.value(), random.value()};
}

std::string HashLogLine(int64_t frame, const StateDigest& digest) {
  // The longest line fits: 20 characters of frame number, four parts of 17 with their spaces, the
  // newline and the terminator make 90.
  char line[96];
  std::snprintf(line, sizeof line, "%lld %016llx %016llx %016llx %016llx\n",
                static_cast<long long>(frame), static_cast<unsigned long long>(digest.poses),
                static_cast<unsigned long long>(digest.health),
                static_cast<unsigned long long>(digest.wallet),
                static_cast<unsigned long long>(digest.random));
  return line;
}

namespace {

// Writes a space and eight hex digits: 1.0f becomes " 3f800000".
void AppendBits(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  char word[12];
  std::snprintf(word, sizeof word, " %08x", static_cast<unsigned>(bits));
  out += word;
}

}  // namespace

std::string DumpState(const Scene& scene) {
  std::string out;
  int index = 0;
  for (const Transform* t : scene.FindObjectsOfType<Transform>()) {
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    out += "pose " + std::to_string(index++) + " " + t->gameObject().name();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) AppendBits(out, v);
    out += "\n";
  }
  index = 0;
  for (const HealthController* h : scene.FindObjectsOfType<HealthController>()) {
    out += "health " + std::to_string(index++) + " " + h->gameObject().name();
    AppendBits(out, h->currentHealth);
    out += "\n";
  }
  // The index runs on from the soldiers: after three of them, numbered 0 to 2, the first enemy is
  // "health 3".
  for (const HealthControllerEnemy* h : scene.FindObjectsOfType<HealthControllerEnemy>()) {
    out += "health " + std::to_string(index++) + " " + h->gameObject().name();
    AppendBits(out, h->currentHealth);
    out += "\n";
  }
  return out;
}

// Hashes the four finished digests rather than the scene again, so their order here is part of the
// result.
uint64_t HashState(const Scene& scene) {
  const StateDigest parts = DigestState(scene);
  Digest d;
  for (uint64_t part : {parts.poses, parts.health, parts.wallet, parts.random})
    d.Int(static_cast<int64_t>(part));
  return d.value();
}

// When poses and random state differ, the result is "poses, random state".
std::string DifferingParts(const StateDigest& a, const StateDigest& b) {
  const std::pair<bool, const char*> parts[] = {{a.poses != b.poses, "poses"},
                                                {a.health != b.health, "health"},
                                                {a.wallet != b.wallet, "coins and wallet"},
                                                {a.random != b.random, "random state"}};
  std::string out;
  for (const auto& [differs, name] : parts) {
    if (!differs) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

uint64_t HashDataFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), folder, ec).string());
  // Directory iteration has no specified order, so without the sort equal folders could hash
  // differently.
  std::sort(files.begin(), files.end());
  Digest d;
  std::vector<char> buffer(1 << 16);
  for (const std::string& name : files) {
    d.Bytes(name.data(), name.size() + 1);  // with its terminator: "ab"+"c" is not "a"+"bc"
    std::ifstream in(fs::path(folder) / name, std::ios::binary);
    // The last block usually comes up short, which makes the read fail with bytes still delivered;
    // the count keeps them. A file of 100000 bytes arrives as 65536 and then 34464.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      d.Bytes(buffer.data(), static_cast<size_t>(in.gcount()));
  }
  return d.value();
}

int64_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  // No difference in the shared length: {5, 7} against {5, 7, 9} gives 2, the first index only one
  // list has.
  return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}
