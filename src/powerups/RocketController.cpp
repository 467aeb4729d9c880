#include "powerups/RocketController.h"

#include "army/RoundRay.h"
#include "effects/Enabler.h"
#include "effects/ProjectileNeeds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"

void RocketController::Awake() {
  RecordMount();
}

void RocketController::RecordMount() {
  if (hasPose_) return;
  firstPos = transform().localPosition();
  firstRot = transform().localRotation();
  theParent = transform().parent();
  hasPose_ = true;
}

void RocketController::Start() {
  projectileNeeds = GetComponent<ProjectileNeeds>();
}

void RocketController::OnEnable() {
  // Every launch starts from the rocket's own place on the mount, facing the mount's launch
  // direction. The launcher detaches the rocket just before activating it, so the recorded
  // local pose is applied under the mount and then kept in world space as the rocket leaves.
  if (hasPose_) {
    Transform* mount = theParent.get();
    Transform* current = transform().parent();
    if (mount && current != mount) {
      transform().SetParent(mount, false);
      transform().SetLocalPosition(firstPos);
      transform().SetLocalRotation(firstRot);
      transform().SetParent(current, true);
    } else {
      transform().SetLocalPosition(firstPos);
      transform().SetLocalRotation(firstRot);
    }
  }
  curretTurnSpeed = 0;
  goingUp = true;
  CancelInvoke("GoingDown");
  Invoke("GoingDown", goingUpTime);
}

void RocketController::GoingDown() {
  goingUp = false;
}

void RocketController::Update() {
  if (goingUp) return;
  curretTurnSpeed =
      Mathf::Lerp(curretTurnSpeed, turnSpeed, Mathf::Clamp01(Time::deltaTime() * acceleration));
}

void RocketController::FixedUpdate() {
  if (RoundRay(transform().position(), transform().forward(), rayDis, layerMask, bodyLayers, hit)) {
    // A rocket first woken by its launch may meet something before its first frame.
    if (!projectileNeeds) projectileNeeds = GetComponent<ProjectileNeeds>();
    const float damage = projectileNeeds ? projectileNeeds->damage : 0.0f;
    if (hitEnabler) hitEnabler->EnableObject(hit.point, damage);
    if (Transform* mount = theParent.get()) transform().SetParent(mount, true);
    gameObject().SetActive(false);
    return;
  }
  Move();
}

void RocketController::Move() {
  transform().SetPosition(transform().position() +
                          transform().forward() * (speed * Time::deltaTime()));
  Transform* t = target.get();
  if (!t) return;
  const Vector3 dir = t->position() - transform().position();
  if (dir.sqrMagnitude() < 1e-10f) return;
  transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(dir),
                                            Mathf::Clamp01(Time::deltaTime() * curretTurnSpeed)));
}

std::span<const Callable> RocketController::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(RocketController, GoingDown)};
  return table;
}
