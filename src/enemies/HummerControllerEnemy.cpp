#include "enemies/HummerControllerEnemy.h"

#include <algorithm>
#include <cmath>

#include "army/SoldierController.h"
#include "effects/Rotator.h"
#include "enemies/BulletManagerEnemy.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/PlayerBase.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace {

// Compared with squared lengths, so it stands for a distance of 1e-5 units.
constexpr float kZeroDirection = 1e-10f;

// Spherical interpolation towards `goal` with the factor clamped to [0, 1].
Quaternion TurnTowards(Quaternion from, Quaternion goal, float factor) {
  // The clamp matters on long steps: a rate of 20 over 0.1 seconds gives 2, which becomes 1 and
  // lands on the goal; over 0.02 seconds it covers 0.4 of the remaining turn.
  return Quaternion::Slerp(from, goal, std::clamp(factor, 0.0f, 1.0f));
}

}  // namespace

void HummerControllerEnemy::Awake() {
  rb = GetComponent<Rigidbody>();
  healthController = GetComponent<HealthControllerEnemy>();
  gameManager = scene().FindObjectOfType<GameManager>(true);
  totalPoints = static_cast<int>(points.size());
}

void HummerControllerEnemy::Start() {
  currentPoint = totalPoints > 0 ? Random::Range(0, totalPoints) : 0;
  SpinWheels(false);
}

void HummerControllerEnemy::FixedUpdate() {
  if (healthController && healthController->isDead) {
    if (!triggerDeath) {
      triggerDeath = true;
      // The wreck must rest on the ground and be pushed by what hits it.
      if (thisCollider) thisCollider->isTrigger = false;
      if (wreckLayer >= 0) gameObject().SetLayer(wreckLayer);
      // The body takes its solid shape (and with it its weight's spread) before the blast's
      // push and spin, or the spin would act on a body with no shape at all.
      Physics::SyncTransforms();
      if (strikePoint) strikePoint->gameObject().SetTag("Untagged");
      StartCoroutine(Die());
    }
    return;
  }
  if (!engaged) {
    PlayerBase* base = besiegedBase.get();
    if (base && !base->isDead && base->gameObject().activeInHierarchy())
      ShellBase(*base);
    else if (Transform* soldier = NearestLandedSoldier())
      // The battle is on and none is in sight: it goes looking, or a car left last on a field
      // its patrol took it away from would hold the wave still for good.
      MoveTowardsTarget(soldier);
    else
      Patrol();
    return;
  }
  Transform* target = shootingTarget.get();
  if (!target || !target->gameObject().CompareTag("Soldier")) {
    // The soldier died (or is gone): wait for the next one.
    targetIsVisible = false;
    DropTarget();
    return;
  }
  FollowTarget(*target);
  const float d = Vector3::Distance(transform().position(), target->position());
  if (d < closeRange) {
    MoveAroundTarget();
    AimAndFire(*target);
  } else if (d < fireRange) {
    MoveTowardsTarget(target);
    AimAndFire(*target);
  } else if (d < loseRange) {
    if (gun)
      gun->SetLocalRotation(TurnTowards(gun->localRotation(), Quaternion::identity(),
                                        Time::deltaTime() * kGunRestRate));
    MoveTowardsTarget(target);
  } else {
    DropTarget();
  }
}

void HummerControllerEnemy::FollowTarget(Transform& target) {
  if (!strikePoint) return;
  Vector3 at =
      thisCollider ? thisCollider->ClosestPoint(target.position()) : transform().position();
  // Kept at the car's own height, so the point slides around the body without climbing to the
  // target's level.
  at.y = transform().position().y;
  strikePoint->SetPosition(at);
}

void HummerControllerEnemy::DropTarget() {
  engaged = false;
  // The sensor switched its volume off when it found the target; without this the car could not
  // notice another soldier.
  if (sensorCollider) sensorCollider->SetEnabled(true);
  SpinWheels(false);
}

void HummerControllerEnemy::Patrol() {
  // Without patrol points a waiting car stands where it is.
  const int count = std::min(totalPoints, static_cast<int>(points.size()));
  if (count <= 0 || currentPoint >= count) return;
  // A point a prop stands on is out of reach: the patrol passes it over for the next one.
  auto reachable = [this](int i) {
    return points[i] && !points[i]->gameObject().CompareTag("Unreachable");
  };
  auto nextReachable = [&](int from, int skip) {
    for (int k = 0; k < count; ++k) {
      const int i = (from + k) % count;
      if (i != skip && reachable(i)) return i;
    }
    return -1;
  };
  if (!reachable(currentPoint)) {
    const int next = nextReachable(currentPoint, -1);
    if (next < 0) return;
    currentPoint = next;
  }
  if (Vector3::Distance(transform().position(), points[currentPoint]->position()) < kPointReached) {
    int r = Random::Range(0, totalPoints);
    if (r == currentPoint) r = r + 1 == totalPoints ? 0 : r + 1;
    if (r >= count || !reachable(r)) r = nextReachable(r % count, currentPoint);
    if (r >= 0) currentPoint = r;
  }
  MoveTowardsTarget(points[currentPoint].get());
}

Transform* HummerControllerEnemy::NearestLandedSoldier() const {
  if (!gameManager || !gameManager->oneLanded) return nullptr;
  Transform* best = nullptr;
  float bestDistance = 0;
  for (const Ref<GameObject>& s : gameManager->currentSoldiers) {
    if (!s || !s->CompareTag("Soldier")) continue;
    const auto* soldier = s->GetComponent<SoldierController>();
    if (!soldier || !soldier->landed) continue;
    const float d = Vector3::Distance(s->transform().position(), transform().position());
    if (!best || d < bestDistance) {
      best = &s->transform();
      bestDistance = d;
    }
  }
  return best;
}

void HummerControllerEnemy::SetTarget(Transform* enemy) {
  // A null enemy engages a living car only until its next step, where FixedUpdate drops it.
  shootingTarget = enemy;
  engaged = true;
}

void HummerControllerEnemy::AimAndFire(Transform& target) {
  const Vector3 chest = target.position() + Vector3(0, kChestHeight, 0);
  AimAlong(target.position() - transform().position() + Vector3(0, kChestHeight, 0), chest, target,
           [](Collider& c) { return c.gameObject().CompareTag("Soldier"); });
}

template <class Mark>
void HummerControllerEnemy::AimAlong(Vector3 direction, Vector3 aim, Transform& target,
                                     Mark isMark) {
  const float dt = Time::deltaTime();
  targetDir = direction;
  if (gun && targetDir.sqrMagnitude() >= kZeroDirection)
    gun->SetRotation(
        TurnTowards(gun->rotation(), Quaternion::LookRotation(targetDir), dt * kGunTurnRate));
  if (!gunOutput) return;
  const Vector3 origin = gunOutput->position();
  RaycastHit hit;
  if (!Physics::Raycast(origin, (aim - origin).normalized(), kSightLength, layerMask, hit)) return;
  // Behind cover the countdown waits.
  if (!hit.collider || !isMark(*hit.collider)) return;
  shootDelta -= dt;
  if (shootDelta < 0) {
    shootDelta = shootTime;
    FireAt(&target);
  }
}

void HummerControllerEnemy::AttackBase(PlayerBase* base) {
  besiegedBase = base;
}

void HummerControllerEnemy::ShellBase(PlayerBase& base) {
  Transform& at = base.transform();
  // Its sensor stays open: the first soldier that comes into view takes over from the base.
  MoveTowardsTarget(&at);
  if (Vector3::Distance(transform().position(), at.position()) >= fireRange) return;
  const Vector3 aim = at.position() + Vector3(0, kBaseAimHeight, 0);
  AimAlong(aim - transform().position(), aim, at,
           [&base](Collider& c) { return c.GetComponentInParent<PlayerBase>(true) == &base; });
}

void HummerControllerEnemy::Shoot() {
  FireAt(shootingTarget.get());
}

void HummerControllerEnemy::FireAt(Transform* target) {
  if (bulletManager) bulletManager->ShootWithTheDamage(target, gunOutput.get(), damage);
  // The muzzle flash goes with every shot so the player sees where the fire comes from.
  if (shootParticle) shootParticle->Play();
  if (sensorAudioSource) sensorAudioSource->Play();
}

void HummerControllerEnemy::Drive(Quaternion goal) {
  const float dt = Time::deltaTime();
  // Turning comes first, so the step below already follows the new heading.
  transform().SetRotation(TurnTowards(transform().rotation(), goal, turnSpeed * dt));
  // A fixed distance per step: the car is as fast at double speed as the rest of the battle.
  const Vector3 next = transform().position() + transform().forward() * speed;
  if (rb)
    rb->MovePosition(next);
  else
    transform().SetPosition(next);
  SpinWheels(true);
}

void HummerControllerEnemy::MoveTowardsTarget(Transform* theTarget) {
  if (!theTarget) return;
  if (Vector3::Distance(transform().position(), theTarget->position()) < stoppingDistance) {
    SpinWheels(false);
    return;
  }
  AvoidProps();
  const Vector3 to = theTarget->position() - transform().position();
  // A zero vector has no heading to look along, so the car keeps its rotation when it stands on
  // the target.
  const Quaternion look = to.sqrMagnitude() < kZeroDirection
                              ? transform().rotation()
                              : Quaternion::LookRotation(to.normalized());
  Drive(look * Quaternion::Euler(0, currentAddingAngle, 0));
}

void HummerControllerEnemy::MoveAroundTarget() {
  AvoidProps();
  // Round the target on the side the car already faces, bending outwards: a car the soldiers
  // reach drives off in a curve and turns back to fire from range, never through their midst.
  Vector3 heading = transform().forward();
  if (Transform* target = shootingTarget.get()) {
    Vector3 away = transform().position() - target->position();
    away.y = 0;
    if (away.sqrMagnitude() >= kZeroDirection) {
      away = away.normalized();
      Vector3 side = Vector3::Cross(Vector3::up(), away);
      if (Vector3::Dot(side, heading) < 0) side = side * -1.0f;
      const float out = kCircleOutward * Mathf::kDeg2Rad;
      heading = side * Mathf::Cos(out) + away * Mathf::Sin(out);
    }
  }
  Drive(Quaternion::LookRotation(heading) * Quaternion::Euler(0, currentAddingAngle, 0));
}

void HummerControllerEnemy::AvoidProps() {
  avoidingProp = false;
  struct Probe {
    Transform* sensor;
    float length;
    float angle;
  };
  const Probe probes[] = {{frontSensor.get(), rayDis1, addingAngle1},
                          {leftSensor.get(), rayDis2, addingAngle2},
                          {rightSensor.get(), rayDis2, -addingAngle2}};
  // Later rays override earlier ones: an obstacle on the right wins over one ahead.
  for (const Probe& p : probes) {
    if (!p.sensor) continue;
    RaycastHit hit;
    if (Physics::Raycast(p.sensor->position(), p.sensor->forward(), p.length, propLayer, hit)) {
      addingAngle = p.angle;
      avoidingProp = true;
    }
  }
  // With a step of 0.02 seconds and avoidingSpeed 5, k is 0.1: the angle closes a tenth of its gap
  // per step while a prop is seen, and fades back at a fifth of that pace, 0.02, once the rays are
  // clear.
  const float k = Time::deltaTime() * avoidingSpeed;
  currentAddingAngle = avoidingProp ? Mathf::Lerp(currentAddingAngle, addingAngle, k)
                                    : Mathf::Lerp(currentAddingAngle, 0.0f, k * 0.2f);
}

Routine HummerControllerEnemy::Die() {
  if (explosionParticle) explosionParticle->SetActive(true);
  if (rb) {
    // Forces do not move a kinematic body, so this comes before the impulse and the torque.
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->AddForce(Vector3::up() * force, ForceMode::Impulse);
    Vector3 axis;
    if (healthController && healthController->attacker) {
      const Vector3 to = healthController->attacker->position() - transform().position();
      // The spin axis points at the attacker, so the car rolls about the line between them.
      // Without an attacker, or with one on the same spot, the axis stays zero and adds no spin.
      if (to.magnitude() >= 1e-5f) axis = to.normalized();
    }
    rb->AddTorque(axis * torqueForce, ForceMode::Impulse);
  }
  gameObject().SetTag("Untagged");
  for (const Ref<Rotator>& wheel : wheelRotators)
    if (wheel) scene().Destroy(*wheel);
  // Emptied so that a later SpinWheels finds no wheel to touch.
  wheelRotators.clear();
  co_await Seconds{0.1f};
  for (const Ref<MeshRenderer>& r : thisRenderer)
    if (r) r->SetMaterial(burnedMat);
  co_await Seconds{0.5f};
  if (fireParticle) fireParticle->SetActive(true);
  co_await Seconds{4.0f};
  // About 4.6 seconds after the blast the wreck turns kinematic and stays where it came to rest.
  if (rb) rb->isKinematic = true;
}

void HummerControllerEnemy::SpinWheels(bool spin) {
  for (const Ref<Rotator>& wheel : wheelRotators)
    if (wheel) wheel->stopRotating = !spin;
}
