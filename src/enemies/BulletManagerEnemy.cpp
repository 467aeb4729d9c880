/*
 * Fires enemy bullets from a ring that is either filled in the editor or built by a coroutine
 * after a delay. Each shot takes the copy at the index, places and aims it, activates it and sets
 * its damage; the copy's own flight component moves it.
 */
#include "enemies/BulletManagerEnemy.h"

#include "enemies/BulletControllerEnemy.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"

void BulletManagerEnemy::Start() {
  if (singleObject)
    StartCoroutine(CreateObjects());
  else
    totalBullets = static_cast<int>(bullets.size());
}

Routine BulletManagerEnemy::CreateObjects() {
  co_await Seconds{creationDelay};
  const int count = totalBullets;
  for (int i = 0; i < count; ++i) {
    if (!theObject) co_return;
    GameObject& copy = scene().Instantiate(theObject, &transform());
    bullets.emplace_back(copy);
    // Making one copy per frame spreads the cost of filling the pool.
    co_await NextFrame{};
  }
}

// Only the copy at the index has to exist: with 3 of 60 made, indices 0 to 2 can fire.
void BulletManagerEnemy::ShootWithTheDamage(Transform* peopleTarget, Transform* output,
                                            float theDamage) {
  // A pool still filling, or a shot with nothing to aim at, fires nothing.
  if (!peopleTarget || !output || totalBullets <= 0 ||
      bulletIndex >= static_cast<int>(bullets.size()))
    return;
  GameObject* bullet = bullets[bulletIndex].get();
  // The index moves on before the null check, so a lost copy costs one shot and does not block the
  // ring.
  bulletIndex = bulletIndex >= totalBullets - 1 ? 0 : bulletIndex + 1;
  if (!bullet) return;
  bullet->transform().SetPosition(output->position());
  // The aim point is raised by the offset above the target's origin.
  bulletDir = peopleTarget->position() + Vector3(0, offset, 0) - bullet->transform().position();
  if (bulletDir.sqrMagnitude() > 1e-10f)
    bullet->transform().SetRotation(Quaternion::LookRotation(bulletDir));
  bullet->SetActive(true);
  // Copies are reused, so the damage is written again for each shot.
  if (auto* flight = bullet->GetComponent<BulletControllerEnemy>()) flight->damage = theDamage;
}
