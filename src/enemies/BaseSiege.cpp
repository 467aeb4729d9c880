/*
 * Counts how long the field has had no landed soldier and, past a delay, sends foot soldiers and
 * cars against the base. Update drives it: LandedSoldier decides whether the count runs,
 * BeginSiege picks the raiders and keeps them in raidParty, and LiftSiege uses that list to call
 * the same ones off. The besieging flag ties the two together, so a siege under way is not begun
 * again.
 */
#include "enemies/BaseSiege.h"

#include <algorithm>

#include "army/SoldierController.h"
#include "enemies/EnemyController.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "enemies/PlayerBase.h"
#include "enemies/ScreamManager.h"
#include "enemies/VehicleSquad.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

void BaseSiege::Awake() {
  if (!base) base = GetComponent<PlayerBase>();
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
}

void BaseSiege::OnDisable() {
  // A base taken off the field (a design without one) leaves no siege behind.
  if (besieging) LiftSiege(nullptr);
  emptyTime = 0;
}

// Returns the first landed soldier in list order, which is the one the marchers are turned on.
// Soldiers that exist but have not landed do not count, so the siege clock runs on until one
// lands.
SoldierController* BaseSiege::LandedSoldier() const {
  for (const Ref<GameObject>& s : gameManager->currentSoldiers) {
    if (!s || !s->CompareTag("Soldier")) continue;
    auto* soldier = s->GetComponent<SoldierController>();
    if (soldier && soldier->landed) return soldier;
  }
  return nullptr;
}

void BaseSiege::Update() {
  PlayerBase* b = base.get();
  GameManager* gm = gameManager.get();
  if (!b || !gm || b->isDead || !gm->gameIsRunning) {
    if (besieging) LiftSiege(nullptr);
    emptyTime = 0;
    return;
  }
  if (SoldierController* soldier = LandedSoldier()) {
    emptyTime = 0;
    fieldTaken = true;
    if (besieging) LiftSiege(soldier);
    return;
  }
  emptyTime += Time::deltaTime();
  // With the defaults, 10 s of empty field start a siege once a soldier has landed, but not
  // before, when 45 s are needed.
  if (!besieging && emptyTime >= (fieldTaken ? regroupDelay : siegeDelay)) BeginSiege();
}

void BaseSiege::BeginSiege() {
  PlayerBase* b = base.get();
  GameManager* gm = gameManager.get();
  if (!b || !gm) return;
  besieging = true;
  const Vector3 at = b->transform().position();
  // The foot soldiers nearest the base go; those already fighting stay where they are.
  std::vector<EnemyController*> free;
  for (const Ref<GameObject>& e : gm->currentEnemies) {
    EnemyController* enemy =
        e && e->CompareTag("Enemy") ? e->GetComponent<EnemyController>() : nullptr;
    if (!enemy || enemy->attackTarget) continue;
    if (enemy->healthController && enemy->healthController->isDead) continue;
    free.push_back(enemy);
  }
  // Negative raiders is raised to 0 before the cast, since as a size_t it would be huge and send
  // everyone. With 6 free and 4 raiders, 4 go; with 3 free, all 3.
  const size_t n = std::min(free.size(), static_cast<size_t>(std::max(raiders, 0)));
  // Stable: of two soldiers as near as each other the one listed first goes, on every build
  // (partial_sort leaves ties to its library, and the browser build's orders them otherwise).
  std::stable_sort(free.begin(), free.end(),
                   [at](const EnemyController* l, const EnemyController* r) {
                     return Vector3::Distance(l->transform().position(), at) <
                            Vector3::Distance(r->transform().position(), at);
                   });
  raidParty.clear();
  for (size_t i = 0; i < n; ++i) {
    free[i]->AttackBase(b);
    raidParty.emplace_back(free[i]);
  }
  if (VehicleSquad* cars = squad.get())
    for (const Ref<GameObject>& v : cars->vehicles())
      if (auto* car = v ? v->GetComponent<HummerControllerEnemy>() : nullptr)
        if (!car->triggerDeath) car->AttackBase(b);
  if (ScreamManager* cry = shouts.get(); cry && !raidParty.empty()) {
    cry->transform().SetPosition(raidParty.front()->transform().position());
    cry->EnableObject();
  }
  if (alarm) alarm->SetActive(true);
}

void BaseSiege::LiftSiege(SoldierController* soldier) {
  besieging = false;
  for (const Ref<EnemyController>& r : raidParty) {
    EnemyController* enemy = r.get();
    // A marcher that took a soldier as its target has already lost its assault target, so it is
    // left to its fight.
    if (!enemy || enemy->assaultTarget.get() != base.get()) continue;
    if (enemy->healthController && enemy->healthController->isDead) continue;
    if (soldier)
      enemy->SetAttackTarget(&soldier->transform());
    else
      enemy->AttackBase(nullptr);
  }
  raidParty.clear();
  if (VehicleSquad* cars = squad.get())
    for (const Ref<GameObject>& v : cars->vehicles())
      if (auto* car = v ? v->GetComponent<HummerControllerEnemy>() : nullptr)
        car->AttackBase(nullptr);
  if (alarm) alarm->SetActive(false);
}
