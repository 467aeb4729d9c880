/*
 * Switches a character between animation and physics. ToggleRagdoll moves the animator, the limb
 * bodies and the limb colliders together, then on death pushes the pelvis and books FreezeRagdoll,
 * which stops the limbs and, if disappear is set, starts the sinking. The limb lists must be
 * filled before a toggle has any effect on them.
 */
#include "army/RagdollManager.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

std::span<const Callable> RagdollManager::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(RagdollManager, FreezeRagdoll)};
  return table;
}

void RagdollManager::CollectLimbs() {
  // Cleared first, so a second call does not list limbs twice.
  ragBodies.clear();
  ragColliders.clear();
  for (Rigidbody* rb : GetComponentsInChildren<Rigidbody>(true)) ragBodies.emplace_back(rb);
  for (Collider* c : GetComponentsInChildren<Collider>(true)) ragColliders.emplace_back(c);
}

void RagdollManager::Start() {
  if (ragBodies.empty() && ragColliders.empty()) CollectLimbs();
  // The character starts animated: limbs kinematic, their colliders off.
  ToggleRagdoll(false, &transform(), true);
}

void RagdollManager::ToggleRagdoll(bool state, Transform* attackerPos, bool itsExplosion) {
  if (!noAnimator && animator) animator->SetEnabled(!state);
  for (const Ref<Rigidbody>& rb : ragBodies)
    if (rb) rb->isKinematic = !state;
  for (const Ref<Collider>& c : ragColliders)
    if (c) c->SetEnabled(state);
  // Start's call ends here: no push, no freeze timer.
  if (!state) return;

  // Pushed from a point three units behind the attacker: a killer standing on its victim
  // still throws it along the way it faces.
  Vector3 u;
  if (attackerPos) {
    // Attacker at the origin facing +z, victim at z = 1: p is z = -3 and u is (0, 0, 1). A plain
    // kill pushes (0, 80, 120), an explosion (0, 300, 180). Without an attacker u stays zero and
    // the push is straight up.
    const Vector3 p = attackerPos->position() - attackerPos->forward() * 3.0f;
    Vector3 d = transform().position() - p;
    d.y = 0;
    u = d.normalized();
  }
  const Vector3 force = itsExplosion ? u * attackerPower * 1.5f + Vector3::up() * upPower
                                     : u * attackerPower + Vector3::up() * 80.0f;
  if (pelvisRb) pelvisRb->AddForce(force, ForceMode::Impulse);
  Invoke("FreezeRagdoll", 3.0f);
}

void RagdollManager::FreezeRagdoll() {
  if (!noAnimator && animator) animator->SetEnabled(false);
  // Both go together: a loose body without its collider would drop through the ground.
  for (const Ref<Rigidbody>& rb : ragBodies)
    if (rb) rb->isKinematic = true;
  for (const Ref<Collider>& c : ragColliders)
    if (c) c->SetEnabled(false);
  if (disappear) StartCoroutine(SinkIE());
}

Routine RagdollManager::SinkIE() {
  if (!soldierT) co_return;
  const Vector3 start = soldierT->position();
  const Vector3 target(start.x, kSinkDepth, start.z);
  while (soldierT) {
    // From height 0 the corpse sinks 7.5 units at 2 a second, so it is removed after about 3.75
    // seconds.
    if (Vector3::Distance(soldierT->position(), target) > 0.5f) {
      soldierT->SetPosition(
          Vector3::MoveTowards(soldierT->position(), target, kSinkSpeed * Time::deltaTime()));
      co_await NextFrame{};
    } else {
      scene().Destroy(soldierT->gameObject(), 0.2f);
      co_return;
    }
  }
}
