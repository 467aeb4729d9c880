/*
 * Contact with a body or trigger on a breaking layer leads to ExplodeWithHit, while Explode bursts
 * around the prop's own offset point and does not consult unhittable. Both end in Burst, which
 * swaps the intact model for the fragments and pushes them outwards. StopThem then makes the
 * fragments kinematic after the delay.
 */
#include "enemies/PropController.h"

#include <algorithm>

#include "enemies/PointSensor.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

void PropController::Awake() {
  partsCount = static_cast<int>(rayfireParts.size());
}

bool PropController::Breaks(const GameObject& other) const {
  // One bit per layer: an object on layer 9 is tested against bit 9, value 512.
  return (breakingLayers & (1u << other.layer())) != 0;
}

void PropController::OnTriggerEnter(Collider& other) {
  if (Breaks(other.gameObject())) ExplodeWithHit(&other.transform());
}

void PropController::OnCollisionEnter(Collision& collision) {
  if (collision.gameObject && Breaks(*collision.gameObject)) ExplodeWithHit(collision.transform);
}

void PropController::Explode(bool enemyShoot) {
  // Enemy fire never breaks props.
  if (enemyShoot) return;
  Burst(transform().position() + offset);
}

void PropController::ExplodeWithHit(Transform* hitter) {
  if (unhittable || !hitter) return;
  Burst(hitter->position() - Vector3(0, kHitDepth, 0));
}

void PropController::Burst(Vector3 center) {
  if (_renderer) _renderer->SetEnabled(false);
  for (const Ref<Collider>& c : colliders)
    if (c) c->SetEnabled(false);
  if (enableParent) enableParent->SetActive(true);
  if (navMeshObstacle) navMeshObstacle->SetActive(false);
  if (pointSensor && pointSensor->gameObject().activeSelf()) pointSensor->MakePointsReachable();
  if (disableParent) disableParent->SetActive(false);
  const int n = std::min(partsCount, static_cast<int>(rayfireParts.size()));
  for (int i = 0; i < n; ++i) {
    Rigidbody* part = rayfireParts[i].get();
    if (!part) continue;
    dir = part->transform().position() - center;
    // Distance does not weaken the push: a hitter at height 3 puts the centre at height 1, and a
    // fragment straight above it at height 2 gets the full force upwards. One lying on the centre
    // has no direction and gets none.
    const Vector3 push = dir.magnitude() < 1e-5f ? Vector3::zero() : dir.normalized() * force;
    part->AddForce(push, ForceMode::Impulse);
  }
  broken_ = true;
  StartCoroutine(StopThem());
}

Routine PropController::StopThem() {
  co_await Seconds{kFreezeDelay};
  for (const Ref<Rigidbody>& part : rayfireParts)
    if (part) part->isKinematic = true;
}
