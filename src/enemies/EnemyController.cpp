/*
 * Runs one enemy foot soldier. Update picks what it does each frame in a fixed order: dead,
 * fighting attackTarget, marching on assaultTarget, or just turning to lookTarget. Two coroutines
 * move the same transform, one running it into formation and one walking it back to its slot, so
 * they clear the targets when they start, and Charge and AttackBase stop them when they set a new
 * one. Hit deals the blow to whichever target is set, the soldier before the base.
 */
#include "enemies/EnemyController.h"

#include <algorithm>

#include "army/HealthController.h"
#include "army/SoldierController.h"
#include "enemies/EnemySensor.h"
#include "enemies/FormationManager.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/PlayerBase.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

namespace {
constexpr float kZeroDirection = 1e-10f;
}

std::span<const Callable> EnemyController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(EnemyController, Hit),
                                   LEGION_CALLABLE(EnemyController, SlashEffect),
                                   LEGION_CALLABLE(EnemyController, BackToFirstPos)};
  return table;
}

void EnemyController::Awake() {
  healthController = GetComponent<HealthControllerEnemy>();
  // Templates are wired by their builders; a copy spawned anywhere else still finds the match.
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
  if (!formationManager) formationManager = scene().FindObjectOfType<FormationManager>(true);
}

// attackDis switches between these two in Update. With a reach of 2 and a hysteresis of 0.5, say,
// an enemy starts striking within 2 but chases again only at 2.5, so it does not flicker between
// the two at the edge.
void EnemyController::Start() {
  shortDis = attackDis;
  longDis = attackDis + kRangeHysteresis;
}

void EnemyController::SetBool(const char* name, bool value) {
  if (thisAnimator) thisAnimator->SetBool(name, value);
}

void EnemyController::SetTrigger(const char* name) {
  if (thisAnimator) thisAnimator->SetTrigger(name);
}

// Callers pass frame time times a rate, which can exceed 1 on a long frame; the clamp then makes
// the turn end at the goal.
void EnemyController::TurnTowards(Quaternion goal, float factor) {
  transform().SetRotation(
      Quaternion::Slerp(transform().rotation(), goal, std::clamp(factor, 0.0f, 1.0f)));
}

// A zero vector has no direction to look in, so the rotation is kept, as when the enemy stands
// exactly on its target.
void EnemyController::TurnTowardsDirection(Vector3 direction, float factor) {
  if (direction.sqrMagnitude() < kZeroDirection) return;
  TurnTowards(Quaternion::LookRotation(direction), factor);
}

void EnemyController::Update() {
  if (healthController && healthController->isDead) {
    if (!triggerDeath) {
      if (auto* body = GetComponent<Collider>()) body->SetEnabled(false);
      triggerDeath = true;
    }
    return;
  }
  const float dt = Time::deltaTime();
  if (Transform* target = attackTarget.get()) {
    if (!target->gameObject().CompareTag("Soldier")) {
      // The soldier fell: look for the next one from scratch.
      attackTarget.Reset();
      if (sensor) sensor->ColliderState(true);
      SetBool("isAttacking", false);
      SetBool("isRunning", false);
      return;
    }
    const float d = Vector3::Distance(transform().position(), target->position());
    if (d < attackDis) {
      SetBool("isAttacking", true);
      Vector3 flat = target->position() - transform().position();
      // Without the height difference the body turns only about the vertical and does not tilt
      // towards a target above or below.
      flat.y = 0;
      TurnTowardsDirection(flat, dt * turnSpeed);
      attackDis = longDis;
    } else {
      SetBool("isRunning", true);
      SetBool("isAttacking", false);
      Move();
      attackDis = shortDis;
    }
  } else if (PlayerBase* base = assaultTarget.get()) {
    MarchOnBase(*base);
  } else if (lookTarget) {
    Vector3 flat = lookTarget->transform().position() - transform().position();
    flat.y = 0;
    TurnTowardsDirection(flat, dt * turnSpeed);
  }
}

// The same strike-or-advance choice as for a soldier, but against a wall that stands still, so
// attackDis is read and not switched. A base that has fallen or been switched off ends the march.
void EnemyController::MarchOnBase(PlayerBase& base) {
  if (base.isDead || !base.gameObject().activeInHierarchy()) {
    assaultTarget.Reset();
    SetBool("isAttacking", false);
    SetBool("isRunning", false);
    return;
  }
  const float dt = Time::deltaTime();
  const Vector3 flat = WallPoint(base) - transform().position();
  if (flat.magnitude() < attackDis) {
    SetBool("isRunning", false);
    SetBool("isAttacking", true);
    TurnTowardsDirection(flat, dt * turnSpeed);
    return;
  }
  SetBool("isAttacking", false);
  SetBool("isRunning", true);
  TurnTowardsDirection(flat, dt * turnSpeed);
  transform().SetPosition(transform().position() + transform().forward() * (moveSpeed1 * dt));
}

Vector3 EnemyController::WallPoint(const PlayerBase& base) const {
  // The wall nearest to the enemy, not the middle of the camp, is what it can reach.
  const Collider* wall = base.GetComponent<Collider>();
  // Without a collider the base's origin stands in for the wall. The enemy's own height is then
  // used, so distances to this point are horizontal.
  Vector3 at = wall ? wall->ClosestPoint(transform().position()) : base.transform().position();
  at.y = transform().position().y;
  return at;
}

float EnemyController::WallDistance(const PlayerBase& base) const {
  return Vector3::Distance(WallPoint(base), transform().position());
}

// Null only ends the assault and clears the two animation flags; running coroutines and the other
// targets are left alone. With a base, attackTarget must go because Update would serve it before
// the march.
void EnemyController::AttackBase(PlayerBase* base) {
  assaultTarget = base;
  if (!base) {
    SetBool("isAttacking", false);
    SetBool("isRunning", false);
    return;
  }
  // Out of the formation's steps: the march is its own.
  StopAllCoroutines();
  attackTarget.Reset();
  lookTarget.Reset();
}

void EnemyController::Move() {
  const float dt = Time::deltaTime();
  transform().SetPosition(transform().position() + transform().forward() * (moveSpeed1 * dt));
  if (Transform* target = attackTarget.get())
    TurnTowardsDirection(target->position() - transform().position(), dt * turnSpeed);
}

void EnemyController::MoveToGetFormed(Vector3 theTarget, Vector3 center) {
  formedPoint = theTarget;
  StartCoroutine(MoveToGetFormedIE(theTarget, center));
}

Routine EnemyController::MoveToGetFormedIE(Vector3 theTarget, Vector3 center) {
  SetBool("isAttacking", false);
  SetBool("isRunning", true);
  // With no target set, Update leaves the transform to this coroutine.
  attackTarget.Reset();
  assaultTarget.Reset();
  lookTarget.Reset();
  while (Vector3::Distance(transform().position(), theTarget) > kArriveDistance) {
    const float dt = Time::deltaTime();
    transform().SetPosition(transform().position() + transform().forward() * (moveSpeed2 * dt));
    // Something of ours in the way bends the run to the right until the way is clear.
    RaycastHit hit;
    const bool blocked = Physics::Raycast(transform().position() + Vector3::up() * kProbeHeight,
                                          transform().forward(), kProbeLength, soldierLayer, hit);
    // The bend grows at twice the rate it fades: a 0.02 s frame covers 20% of what is left, 18 of
    // the first 90 degrees, but only 10% on the way back.
    qOffset = blocked ? Quaternion::Slerp(qOffset, Quaternion::Euler(0, 90, 0), dt * 10)
                      : Quaternion::Slerp(qOffset, Quaternion::identity(), dt * 5);
    const Vector3 toTarget = theTarget - transform().position();
    if (toTarget.sqrMagnitude() >= kZeroDirection)
      TurnTowards(Quaternion::LookRotation(toTarget) * qOffset, dt * turnSpeed * 3);
    co_await NextFrame{};
  }
  SetBool("isRunning", false);
  float elapsed = 0;
  while (true) {
    const float dt = Time::deltaTime();
    TurnTowardsDirection(center - transform().position(), dt * turnSpeed * 4);
    elapsed += dt;
    co_await NextFrame{};
    if (elapsed >= kFacingTime) break;
  }
  if (gameManager && gameManager->oneLanded)
    SetTrigger("cheer");
  else
    // The wave ended while it was on its way: nobody to cheer at.
    BackToFirstPos();
}

// Switching off only deactivates the sensor's object. Switching on also releases the enemy from
// the formation: its point becomes free for another and its own entry leaves the ring.
void EnemyController::SensorState(bool state) {
  if (sensor) sensor->gameObject().SetActive(state);
  if (!state) return;
  if (FormationManager* formation = formationManager.get()) {
    formation->freeFormedPoints.push_back(formedPoint);
    auto& ring = formation->formEnemies;
    ring.erase(
        std::remove_if(ring.begin(), ring.end(),
                       [this](const Ref<GameObject>& m) { return m.get() == &gameObject(); }),
        ring.end());
  }
  formedOnce = true;
}

// Pairs the two fighters: a soldier is also told to target this enemy. Null is ignored and keeps
// the current target.
void EnemyController::SetAttackTarget(Transform* theTarget) {
  if (!theTarget) return;
  if (auto* soldier = theTarget->GetComponent<SoldierController>())
    soldier->SetAttackTarget(&transform());
  attackTarget = theTarget;
  assaultTarget.Reset();
  fightedOnce = true;
}

void EnemyController::Charge(Transform& theTarget) {
  // A formation run or a walk home would otherwise keep moving the enemy during the charge.
  StopAllCoroutines();
  lookTarget.Reset();
  formedOnce = true;
  SetAttackTarget(&theTarget);
}

void EnemyController::BackToFirstPos() {
  StopAllCoroutines();
  StartCoroutine(BackToFirstPosIE());
}

Routine EnemyController::BackToFirstPosIE() {
  SetBool("isAttacking", false);
  SetBool("isRunning", true);
  attackTarget.Reset();
  assaultTarget.Reset();
  lookTarget.Reset();
  formedOnce = false;
  // The enemy's parent is its slot, so its local position is how far it still has to go.
  while (transform().localPosition().magnitude() > kSlotArriveDistance) {
    const float dt = Time::deltaTime();
    transform().SetPosition(transform().position() +
                            transform().forward() * (moveSpeed1 * kWalkBackFactor * dt));
    // This is a direction in the slot's own space, which is why the local rotation is turned and
    // not the world one.
    const Vector3 home = -transform().localPosition();
    if (home.sqrMagnitude() >= kZeroDirection)
      transform().SetLocalRotation(Quaternion::Slerp(transform().localRotation(),
                                                     Quaternion::LookRotation(home),
                                                     std::clamp(dt * turnSpeed * 5, 0.0f, 1.0f)));
    // A soldier caught on the way: the chase takes over from here.
    if (attackTarget) co_return;
    co_await NextFrame{};
  }
  SetBool("isRunning", false);
  // Blending from a fixed start with a growing share spreads the turn evenly over kSettleTime:
  // halfway through the time, half the turn is done.
  const Quaternion recorded = transform().rotation();
  const Quaternion facing = Quaternion::Euler(0, 180, 0);
  float t = 0;
  while (t < kSettleTime) {
    t += Time::deltaTime();
    transform().SetRotation(Quaternion::Slerp(recorded, facing, t / kSettleTime));
    co_await NextFrame{};
  }
  SetTrigger("idle");
  // Reached only if no new target broke off the walk, so an enemy drawn into a chase keeps its
  // sensor as it was.
  SensorState(false);
  fightedOnce = false;
}

// A blow at the base counts only within longDis; beyond it there is neither sound nor damage.
// Without a game manager the damage factor is 1.
void EnemyController::Hit() {
  Transform* target = attackTarget.get();
  if (!target) {
    PlayerBase* base = assaultTarget.get();
    if (!base || WallDistance(*base) >= longDis) return;
    if (audioSource && hitSound) audioSource->PlayOneShot(hitSound);
    base->ReduceHealth(kStrikeDamage * (gameManager ? gameManager->enemyDamageFactor : 1.0f));
    return;
  }
  if (audioSource && hitSound) audioSource->PlayOneShot(hitSound);
  if (auto* health = target->GetComponent<HealthController>())
    health->ReduceHealth(kStrikeDamage * (gameManager ? gameManager->enemyDamageFactor : 1.0f),
                         &transform(), false);
}

void EnemyController::SlashEffect() {
  if (slashEffect) slashEffect->Play();
}
