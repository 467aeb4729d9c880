/*
 * Takes a snapshot of the battle in three walks: enemies, thrown soldiers and the object trees of
 * the placed cards. Enemies and soldiers pass through narrowing tests, so those in reach are among
 * the engaged, and the engaged among those standing. Card units have no reach test.
 */
#include "match/BattleCensus.h"

#include "army/Forces/AntitankController.h"
#include "army/Forces/FlameThrower.h"
#include "army/Forces/FlameguyController.h"
#include "army/Forces/RiflemanController.h"
#include "army/Forces/RocketLauncher.h"
#include "army/Forces/RocketmanController.h"
#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "enemies/EnemyController.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/PlayerBase.h"
#include "match/GameManager.h"
#include "platform/core/Transform.h"

namespace {

// Every unit on a placed card, wherever the card's builder hung it.
template <class Unit>
bool CountUnit(const GameObject& g, BattleCensus& c) {
  const Unit* unit = g.GetComponent<Unit>();
  if (!unit) return false;
  c.cardUnits += 1;
  if (unit->engaged && unit->shootingTarget) c.cardUnitsEngaged += 1;
  return true;
}

void CountCardUnits(const Transform& t, BattleCensus& c) {
  const GameObject& g = t.gameObject();
  // An inactive object ends its whole branch, since nothing below it can be active.
  if (!g.activeInHierarchy()) return;
  // The chain stops at the first kind found, engaged or not, so one object adds at most one unit.
  CountUnit<RiflemanController>(g, c) || CountUnit<RocketmanController>(g, c) ||
      CountUnit<RocketLauncher>(g, c) || CountUnit<AntitankController>(g, c) ||
      CountUnit<FlameguyController>(g, c) || CountUnit<FlameThrower>(g, c);
  for (const Transform* child : t.children()) CountCardUnits(*child, c);
}

}  // namespace

BattleCensus BattleCensus::Take(const GameManager& gm) {
  BattleCensus c;
  for (const Ref<GameObject>& e : gm.currentEnemies) {
    if (!e || !e->CompareTag("Enemy") || !e->activeInHierarchy()) continue;
    c.enemies += 1;
    const EnemyController* enemy = e->GetComponent<EnemyController>();
    if (!enemy) continue;  // a car: standing, not counted as a fighter
    const Transform* target = enemy->attackTarget.get();
    // An assaultTarget alone makes an enemy engaged but never in reach, as distance is measured
    // only to attackTarget.
    if (!target && !enemy->assaultTarget) continue;
    c.enemiesEngaged += 1;
    if (target &&
        Vector3::Distance(target->position(), e->transform().position()) < enemy->attackDis)
      c.enemiesInReach += 1;
  }
  for (const Ref<GameObject>& s : gm.currentSoldiers) {
    const SoldierController* soldier =
        s && s->CompareTag("Soldier") ? s->GetComponent<SoldierController>() : nullptr;
    // Soldiers still in the bucket or in the air are left out.
    if (!soldier || !soldier->landed) continue;
    c.soldiers += 1;
    const Transform* target = nullptr;
    // The first target still tagged as an enemy decides, not the nearest. With an attackDis of 2
    // and targets 6 and 1 away in that order, the soldier is engaged but not in reach.
    for (const Ref<Transform>& t : soldier->attackTargets)
      if (t && t->gameObject().CompareTag("Enemy")) {
        target = t.get();
        break;
      }
    if (!target) continue;
    c.soldiersEngaged += 1;
    if (Vector3::Distance(target->position(), s->transform().position()) < soldier->attackDis)
      c.soldiersInReach += 1;
  }
  for (const Ref<GameObject>& card : gm.currentCards)
    if (card) CountCardUnits(card->transform(), c);
  return c;
}
