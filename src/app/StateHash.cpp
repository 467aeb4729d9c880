/*
 * Folds the state of a scene into one 64-bit number and finds where two lists of such numbers
 * part. Each value is fed into a single running digest, so the order of the loops is part of the
 * result: reordering them changes every digest and makes it useless to compare with earlier ones.
 */
#include "app/StateHash.h"

#include <cstring>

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
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  void Float(float v) {
    // Hashing the bits instead of the value keeps 0.0 and -0.0 apart.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  // Narrower integers are widened first, so each one enters as eight bytes.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

uint64_t HashState(const Scene& scene) {
  Digest d;
  // Scene order is creation order, the same in a run and its replay.
  for (const Transform* t : scene.FindObjectsOfType<Transform>()) {
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) d.Float(v);
  }
  for (const HealthController* h : scene.FindObjectsOfType<HealthController>())
    d.Float(h->currentHealth);
  for (const HealthControllerEnemy* h : scene.FindObjectsOfType<HealthControllerEnemy>())
    d.Float(h->currentHealth);
  for (const GameManager* gm : scene.FindObjectsOfType<GameManager>()) d.Int(gm->coinCount);
  for (const MenuController* mc : scene.FindObjectsOfType<MenuController>()) {
    d.Int(mc->moneyCount);
    d.Int(mc->gemCount);
  }
  // An extra random draw shows up here even before it has moved anything.
  for (uint32_t word : scene.random().state()) d.Int(word);
  return d.value();
}

// When one list is a prefix of the other, the shorter length is the answer: {1, 2, 3} against {1,
// 2} gives 2.
int64_t FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}
