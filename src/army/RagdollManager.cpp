#include "army/RagdollManager.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

RagdollBudget& RagdollBudget::Of(Scene& scene) {
  if (RagdollBudget* b = scene.GetSystem<RagdollBudget>()) return *b;
  return scene.AddSystem<RagdollBudget>();
}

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

void RagdollManager::Awake() {
  // Made with the figure, so the first death of a fight adds nothing to the scene.
  RagdollBudget::Of(scene());
}

void RagdollManager::Start() {
  if (ragBodies.empty() && ragColliders.empty()) CollectLimbs();
  // The character starts animated: limbs kinematic, their colliders off.
  ToggleRagdoll(false, &transform(), true);
}

void RagdollManager::SetLimbsLoose(bool state) {
  for (const Ref<Rigidbody>& rb : ragBodies)
    if (rb) rb->isKinematic = !state;
  for (const Ref<Collider>& c : ragColliders)
    if (c) c->SetEnabled(state);
}

void RagdollManager::ReleaseBudget() {
  if (!loose_) return;
  loose_ = false;
  RagdollBudget& budget = RagdollBudget::Of(scene());
  if (budget.live > 0) --budget.live;
}

void RagdollManager::ToggleRagdoll(bool state, Transform* attackerPos, bool itsExplosion) {
  if (!noAnimator && animator) animator->SetEnabled(!state);
  if (!state) {
    ReleaseBudget();
    tipping_ = false;
    SetLimbsLoose(false);
    SetUpdateResting(true);
    return;
  }

  // Pushed from a point three units behind the attacker: a killer standing on its victim
  // still throws it along the way it faces.
  Vector3 u;
  if (attackerPos) {
    const Vector3 p = attackerPos->position() - attackerPos->forward() * 3.0f;
    Vector3 d = transform().position() - p;
    d.y = 0;
    u = d.normalized();
  }
  if (loose_ || tipping_) return;  // already falling
  Invoke("FreezeRagdoll", kLooseSeconds);
  RagdollBudget& budget = RagdollBudget::Of(scene());
  if (budget.live >= budget.cap || ragBodies.empty()) {
    ++budget.cannedFalls;
    SetLimbsLoose(false);
    StartTip(u.sqrMagnitude() > 0 ? u : -transform().forward());
    return;
  }
  loose_ = true;
  ++budget.live;
  SetLimbsLoose(true);
  const Vector3 force = itsExplosion ? u * attackerPower * 1.5f + Vector3::up() * upPower
                                     : u * attackerPower + Vector3::up() * 80.0f;
  if (pelvisRb) pelvisRb->AddForce(force, ForceMode::Impulse);
}

float RagdollManager::TipAngle(float t) {
  if (t <= 0) return 0;
  if (t < kTipSeconds) {
    const float f = t / kTipSeconds;
    return 90.0f * f * f;  // from rest, faster and faster, like a falling plank
  }
  // Two small bounces off the ground, each lower than the last.
  const float b = (t - kTipSeconds) / kBounceSeconds;
  if (b >= 1) return 90.0f;
  return 90.0f - 7.0f * std::fabs(std::sin(b * 2.0f * Mathf::kPi)) * (1.0f - b);
}

void RagdollManager::StartTip(Vector3 away) {
  tipping_ = true;
  tipTime_ = 0;
  away.y = 0;
  away = away.sqrMagnitude() > 0 ? away.normalized() : Vector3::forward();
  // In the character's own space, so the fall rides along when the body moves or sinks: the
  // soles are at y = -1 under its origin, and the figure turns about a line a little above
  // them, across the way it falls, to come to lie on its back over the ground.
  const Transform* parent = transform().parent();
  const Vector3 axis = Vector3::Cross(Vector3::up(), away);
  tipAxis_ = (parent ? parent->InverseTransformDirection(axis) : axis).normalized();
  tipPivot_ = {0, -1 + kLieHeight, 0};
  tipStartPosition_ = transform().localPosition();
  tipStartRotation_ = transform().localRotation();
  SetUpdateResting(false);
}

void RagdollManager::Update() {
  if (!tipping_) {
    SetUpdateResting(true);
    return;
  }
  tipTime_ += Time::deltaTime();
  const Quaternion turn = Quaternion::AngleAxis(TipAngle(tipTime_), tipAxis_);
  transform().SetLocalPosition(tipPivot_ + turn * (tipStartPosition_ - tipPivot_));
  transform().SetLocalRotation(turn * tipStartRotation_);
  if (tipTime_ >= kTipSeconds + kBounceSeconds) {
    tipping_ = false;
    SetUpdateResting(true);
  }
}

void RagdollManager::FreezeRagdoll() {
  ReleaseBudget();
  if (!noAnimator && animator) animator->SetEnabled(false);
  SetLimbsLoose(false);
  if (disappear) StartCoroutine(SinkIE());
}

void RagdollManager::OnDestroy() {
  ReleaseBudget();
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
