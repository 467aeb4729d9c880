#include "enemies/FormationManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "army/SoldierController.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemySensor.h"
#include "enemies/ScreamManager.h"
#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

void FormationManager::Awake() {
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
}

void FormationManager::Update() {
  if (gameManager && gameManager->horde) {
    quietTime = 0;
    if (gameManager->gameIsRunning && gameManager->oneLanded) HordeCharge();
    return;
  }
  if (!gameManager || !gameManager->gameIsRunning || !gameManager->oneLanded || rearranging ||
      FightGoingOn()) {
    quietTime = 0;
    return;
  }
  quietTime += Time::deltaTime();
  if (quietTime < kQuietCallTime) return;
  quietTime = 0;
  // Searching enemies whose sweep reaches no soldier go for the nearest one; with none out, the
  // ring sends the next, and with no ring the enemy nearest the soldiers comes.
  bool sent = false;
  for (const Ref<GameObject>& e : gameManager->currentEnemies) {
    EnemyController* enemy =
        e && e->CompareTag("Enemy") ? e->GetComponent<EnemyController>() : nullptr;
    if (!enemy || !enemy->sensor || !enemy->sensor->gameObject().activeSelf()) continue;
    if (SoldierController* soldier = NearestLandedSoldier(e->transform().position())) {
      enemy->SetAttackTarget(&soldier->transform());
      if (enemy->sensor->thisCollider) enemy->sensor->thisCollider->SetEnabled(false);
      enemy->sensor->StopAllCoroutines();
      sent = true;
    }
  }
  if (sent) return;
  const bool ringHasSome =
      std::any_of(formEnemies.begin(), formEnemies.end(), [](const Ref<GameObject>& m) {
        return m && m->CompareTag("Enemy") && m->GetComponent<EnemyController>();
      });
  if (ringHasSome) {
    CallAnEnemy();
    return;
  }
  // No ring left to call from (its places all taken, no reserve): the enemy nearest the
  // soldiers comes out by itself.
  EnemyController* nearest = nullptr;
  SoldierController* itsSoldier = nullptr;
  float best = 0;
  for (const Ref<GameObject>& e : gameManager->currentEnemies) {
    EnemyController* enemy =
        e && e->CompareTag("Enemy") ? e->GetComponent<EnemyController>() : nullptr;
    if (!enemy) continue;
    SoldierController* soldier = NearestLandedSoldier(e->transform().position());
    const float d = Vector3::Distance(soldier->transform().position(), e->transform().position());
    if (!nearest || d < best) {
      nearest = enemy;
      itsSoldier = soldier;
      best = d;
    }
  }
  if (nearest) nearest->SetAttackTarget(&itsSoldier->transform());
}

void FormationManager::HordeCharge() {
  GameManager& gm = *gameManager;
  // The reserve marches in as the field thins, one a frame, and charges with the rest.
  if (gm.hiddenEnemiesCount > 0 &&
      static_cast<int>(gm.currentEnemies.size()) < gm.hordeRules.onField)
    gm.SummonNewEnemy(currentCenter);
  // Each soldier's room: its living attackers are the enemies of its list still fighting it.
  const size_t soldiers = gm.currentSoldiers.size();
  if (room_.capacity() < soldiers) room_.reserve(std::max<size_t>(soldiers, 256));
  room_.assign(soldiers, 0);
  bool anyRoom = false;
  for (size_t i = 0; i < soldiers; ++i) {
    GameObject* s = gm.currentSoldiers[i].get();
    SoldierController* soldier =
        s && s->CompareTag("Soldier") ? s->GetComponent<SoldierController>() : nullptr;
    if (!soldier || !soldier->landed) continue;
    int fighting = 0;
    for (const Ref<Transform>& t : soldier->attackTargets)
      if (t && t->gameObject().CompareTag("Enemy")) ++fighting;
    room_[i] = std::max(0, kMostAttackers - fighting);
    anyRoom = anyRoom || room_[i] > 0;
  }
  if (!anyRoom) return;
  const std::vector<Ref<GameObject>>& enemies = gm.currentEnemies;
  const size_t n = enemies.size();
  for (size_t k = 0; k < std::min(n, kChargeSlice); ++k) {
    chargeCursor_ = (chargeCursor_ + 1) % n;
    GameObject* e = enemies[chargeCursor_].get();
    EnemyController* enemy =
        e && e->CompareTag("Enemy") ? e->GetComponent<EnemyController>() : nullptr;
    if (!enemy || enemy->attackTarget || enemy->triggerDeath) continue;
    size_t index = 0;
    SoldierController* soldier = ChargeTarget(e->transform().position(), index);
    if (!soldier) return;
    room_[index] -= 1;
    enemy->Charge(soldier->transform());
  }
}

SoldierController* FormationManager::ChargeTarget(Vector3 from, size_t& index) const {
  SoldierController* best = nullptr;
  float bestDistance = 0;
  const auto& soldiers = gameManager->currentSoldiers;
  for (size_t i = 0; i < soldiers.size() && i < room_.size(); ++i) {
    if (room_[i] <= 0) continue;
    GameObject* s = soldiers[i].get();
    const float d = (s->transform().position() - from).sqrMagnitude();
    if (!best || d < bestDistance) {
      best = s->GetComponent<SoldierController>();
      bestDistance = d;
      index = i;
    }
  }
  return best;
}

bool FormationManager::FightGoingOn() const {
  if (!NearestLandedSoldier(Vector3::zero())) return true;  // nobody to send an enemy against yet
  auto fighting = [](const Ref<GameObject>& e) {
    const EnemyController* enemy =
        e && e->CompareTag("Enemy") ? e->GetComponent<EnemyController>() : nullptr;
    return enemy && enemy->attackTarget;
  };
  // The enemy found fighting last frame mostly still is: look at its place in the army before
  // walking a thousand that stand in formation.
  const auto& enemies = gameManager->currentEnemies;
  if (lastFighter_ < enemies.size() && fighting(enemies[lastFighter_])) return true;
  for (size_t i = 0; i < enemies.size(); ++i)
    if (fighting(enemies[i])) {
      lastFighter_ = i;
      return true;
    }
  return false;
}

SoldierController* FormationManager::NearestLandedSoldier(Vector3 from) const {
  SoldierController* best = nullptr;
  float bestDistance = 0;
  for (const Ref<GameObject>& s : gameManager->currentSoldiers) {
    SoldierController* soldier =
        s && s->CompareTag("Soldier") ? s->GetComponent<SoldierController>() : nullptr;
    if (!soldier || !soldier->landed) continue;
    const float d = Vector3::Distance(s->transform().position(), from);
    if (!best || d < bestDistance) {
      best = soldier;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<Vector3> FormationManager::RingPoints(Vector3 center, float radius, int n) {
  std::vector<Vector3> points;
  points.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    const float a =
        2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    points.emplace_back(Mathf::Cos(a) * radius + center.x, center.y,
                        Mathf::Sin(a) * radius + center.z);
  }
  return points;
}

int FormationManager::NearestPoint(const std::vector<Vector3>& points, Vector3 from) {
  int best = -1;
  float bestDistance = 0;
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const float d = Vector3::Distance(points[i], from);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

bool FormationManager::IsMember(const GameObject* enemy) const {
  return std::any_of(formEnemies.begin(), formEnemies.end(),
                     [enemy](const Ref<GameObject>& m) { return m.get() == enemy; });
}

void FormationManager::OnTriggerEnter(Collider& other) {
  GameObject& enemy = other.gameObject();
  if (!enemy.CompareTag("Enemy") || IsMember(&enemy)) return;
  // Vehicles carry the tag too, but only infantry can run to a ring place and be called out.
  if (!enemy.GetComponent<EnemyController>()) return;
  formEnemies.emplace_back(enemy);
}

Routine FormationManager::ArrangeCircle(Vector3 center) {
  currentCenter = center;
  transform().SetPosition(center);
  freeFormedPoints.clear();
  if (gameManager && gameManager->horde) {
    // No ring: the charge sends everyone, with a war cry where the launch came down.
    if (ScreamManager* cry = shouts.get()) {
      cry->transform().SetPosition(center);
      cry->EnableObject();
    }
    co_return;
  }
  if (thisCollider) thisCollider->SetEnabled(true);
  co_await Seconds{kGatherTime};
  if (thisCollider) thisCollider->SetEnabled(false);

  if (static_cast<int>(formEnemies.size()) < minCircle && gameManager) {
    if (static_cast<int>(gameManager->currentEnemies.size()) >= minCircle) {
      int added = 0;
      for (size_t i = 0; added < minCircle && gameManager && i < gameManager->currentEnemies.size();
           ++i) {
        GameObject* enemy = gameManager->currentEnemies[i].get();
        if (!enemy || IsMember(enemy) || !enemy->GetComponent<EnemyController>()) continue;
        formEnemies.emplace_back(enemy);
        ++added;
        co_await NextFrame{};
      }
    } else {
      // A small army gathers whole, whatever the volume caught; the ring keeps its own list.
      // Cars hold no ring place.
      formEnemies.clear();
      for (const Ref<GameObject>& enemy : gameManager->currentEnemies)
        if (enemy && enemy->GetComponent<EnemyController>()) formEnemies.push_back(enemy);
    }
  }

  std::vector<Vector3> points = RingPoints(center, radius, static_cast<int>(formEnemies.size()));
  // Each member called out of the ring hands its place back here, in the middle of the fight.
  freeFormedPoints.reserve(points.size());
  for (const Ref<GameObject>& member : formEnemies) {
    if (!member) continue;
    const int pick = NearestPoint(points, member->transform().position());
    if (pick < 0) break;
    if (auto* enemy = member->GetComponent<EnemyController>())
      enemy->MoveToGetFormed(points[pick], center);
    points.erase(points.begin() + pick);
  }

  co_await Seconds{kFormingTime};
  Shuffle(formEnemies);
  if (ScreamManager* cry = shouts.get(); cry && !formEnemies.empty()) {
    cry->transform().SetPosition(currentCenter);
    cry->EnableObject();
  }
  CallSome();
  rearranging = false;
}

void FormationManager::CallFirst() {
  // Members that fell before their call (a blast, a mine, a shot from afar) cannot fight: a call
  // given to one is lost, and enough lost calls leave the soldiers with nobody to meet.
  while (!formEnemies.empty()) {
    GameObject* front = formEnemies.front().get();
    EnemyController* enemy =
        front && front->CompareTag("Enemy") ? front->GetComponent<EnemyController>() : nullptr;
    if (enemy) {
      enemy->SensorState(true);
      return;
    }
    formEnemies.erase(formEnemies.begin());
  }
}

void FormationManager::CallSome() {
  const size_t soldiers = gameManager ? gameManager->currentSoldiers.size() : 0;
  const size_t n = std::min(formEnemies.size(), soldiers);
  for (size_t i = 0; i < n; ++i) CallFirst();
}

void FormationManager::CallAnEnemy() {
  // The horde's charge calls everyone already and brings the reserve in itself.
  if (rearranging || (gameManager && gameManager->horde)) return;
  if (!formEnemies.empty()) {
    CallFirst();
    const int hidden = gameManager ? gameManager->hiddenEnemiesCount : 0;
    if (hidden == 0 || static_cast<int>(formEnemies.size()) >= minCircle) return;
  }
  StartCoroutine(RearrangeTheCircle());
}

Routine FormationManager::RearrangeTheCircle() {
  rearranging = true;
  int k = static_cast<int>(freeFormedPoints.size());
  for (size_t i = 0; gameManager && i < gameManager->currentEnemies.size() && k > 0; ++i) {
    GameObject* object = gameManager->currentEnemies[i].get();
    if (!object || IsMember(object)) continue;
    auto* enemy = object->GetComponent<EnemyController>();
    if (!enemy || enemy->formedOnce || freeFormedPoints.empty()) continue;
    formEnemies.emplace_back(object);
    enemy->MoveToGetFormed(freeFormedPoints.front(), currentCenter);
    freeFormedPoints.erase(freeFormedPoints.begin());
    --k;
    co_await NextFrame{};
  }
  if (gameManager) k = std::min(k, gameManager->hiddenEnemiesCount);
  while (k > 0 && gameManager) {
    gameManager->SummonNewEnemy(currentCenter);
    --k;
    co_await NextFrame{};
  }
  co_await Seconds{kFormingTime};
  rearranging = false;
  // Refilled members go out in the order they joined: no shuffle here.
  CallSome();
}
