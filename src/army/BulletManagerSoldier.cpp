/*
 * Fires bullets from a ring of reusable objects. Start either takes the listed bullets as the pool
 * or has CreateBullets clone theObject, and ShootWithTheDamage refuses to fire until the list
 * holds totalBullets entries. Each shot places, aims, activates and loads the bullet at
 * bulletIndex.
 */
#include "army/BulletManagerSoldier.h"

#include "effects/ProjectileNeeds.h"
#include "platform/core/Scene.h"

void BulletManagerSoldier::Start() {
  if (singleObject) {
    StartCoroutine(CreateBullets());
    return;
  }
  totalBullets = static_cast<int>(bullets.size());
}

// Clones one bullet per frame, so 60 bullets take about 60 frames, during which no shot leaves.
Routine BulletManagerSoldier::CreateBullets() {
  co_await Seconds{creationDelay};
  bullets.reserve(bullets.size() + static_cast<size_t>(totalBullets > 0 ? totalBullets : 0));
  for (int n = 0; n < totalBullets; ++n) {
    if (!theObject) co_return;
    GameObject& copy = scene().Instantiate(theObject);
    bullets.push_back(Ref<GameObject>(copy));
    copy.transform().SetParent(&transform(), true);
    co_await NextFrame{};
  }
}

void BulletManagerSoldier::ShootWithTheDamage(Transform* peopleTarget, Transform* output,
                                              float theDamage) {
  // A pool still filling (or empty) has nothing to fire yet.
  if (totalBullets <= 0 || static_cast<int>(bullets.size()) < totalBullets) return;
  if (bulletIndex < 0 || bulletIndex >= totalBullets) bulletIndex = 0;
  if (GameObject* b = bullets[bulletIndex].get(); b && peopleTarget && output) {
    b->transform().SetPosition(output->position());
    bulletDir = peopleTarget->position() + Vector3::up() * offset - b->transform().position();
    // Below about 0.00001 units the direction is too short to aim by, so the bullet keeps its old
    // rotation.
    if (bulletDir.sqrMagnitude() >= 1e-10f)
      b->transform().SetRotation(Quaternion::LookRotation(bulletDir));
    b->SetActive(true);
    if (auto* carrier = b->GetComponent<ProjectileNeeds>()) carrier->damage = theDamage;
  }
  // The index moves on even when the slot was empty; with 60 bullets, 59 becomes 60 and wraps to
  // 0.
  bulletIndex = bulletIndex + 1;
  if (bulletIndex > totalBullets - 1) bulletIndex = 0;
}

void BulletManagerSoldier::SetOffset(float theOffset) {
  offset = theOffset;
}
