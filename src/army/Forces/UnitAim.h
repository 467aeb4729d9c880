#pragma once
#include "board/CardController.h"
#include "match/GameManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// What every standing unit shares: where it aims, how it turns, when it counts as aligned and
// what its card makes its shots worth.
namespace UnitAim {

// Below this angle (degrees) a unit counts as facing its target.
inline constexpr float kAlignedAngle = 5.0f;

// One unit above the target's origin: the middle of a body rather than its feet.
inline Vector3 TargetDir(const Transform& unit, const Transform& target) {
  return target.position() - unit.position() + Vector3::up();
}

inline void Turn(Transform& t, Vector3 dir, float rate) {
  if (dir.sqrMagnitude() < 1e-10f) return;
  t.SetRotation(
      Quaternion::Slerp(t.rotation(), Quaternion::LookRotation(dir), Time::deltaTime() * rate));
}

// Eases a turning part back to its rest pose on its mount.
inline void Rest(Transform& t, float rate) {
  t.SetLocalRotation(
      Quaternion::Slerp(t.localRotation(), Quaternion::identity(), Time::deltaTime() * rate));
}

inline bool Aligned(const Transform& t, Vector3 dir) {
  if (dir.sqrMagnitude() < 1e-10f) return false;
  return Quaternion::Angle(t.rotation(), Quaternion::LookRotation(dir)) < kAlignedAngle;
}

// The type damage of `forceType`, already raised by the upgrades, times the card's level.
inline float CardDamage(const GameManager* gm, const CardController* card, int forceType) {
  if (!gm || forceType < 1 || forceType > static_cast<int>(gm->cardDamages.size())) return 0;
  const float level = card ? static_cast<float>(card->cardLevel) : 1.0f;
  return gm->cardDamages[forceType - 1] * level;
}

inline bool IsEnemy(const Transform* t) {
  return t && t->gameObject().CompareTag("Enemy");
}

// How a unit swings onto its target: an optional gun part first, then the body that decides
// when the unit counts as aligned. A rate of zero leaves that part as it stands.
struct Turning {
  Transform* gun = nullptr;
  float gunRate = 0;
  float bodyRate = 0;
};

// Points `dir` from `body` at the target, turns the gun part and then the body, and tells
// whether the body now faces the target. The gun turns first because it usually sits on the
// body: the body's turn then carries it along.
inline bool Track(Transform& body, const Transform& target, const Turning& turning, Vector3& dir) {
  dir = TargetDir(body, target);
  if (turning.gun && turning.gunRate > 0) Turn(*turning.gun, dir, turning.gunRate);
  if (turning.bodyRate > 0) Turn(body, dir, turning.bodyRate);
  return Aligned(body, dir);
}

// The target an engaged unit may fire at, or null. A target that fell (its tag is gone) or was
// never an enemy is reported to the unit's sensor, which hands over the next one.
template <class Sensor>
Transform* LiveTarget(const Ref<Transform>& target, const Ref<Sensor>& sensor) {
  Transform* t = target.get();
  if (IsEnemy(t)) return t;
  if (Sensor* s = sensor.get()) s->CheckTargets(t);
  return nullptr;
}

// One frame of a unit that, engaged, swings `aimer` onto its target and fires on its own once
// aligned and reloaded. The reload runs while idle too: a unit that waited fires the moment it
// is aligned. `fire` starts the shot (a firing animation, or the round itself). Without an
// aimer the unit neither turns nor fires.
template <class Unit, class Fire>
void ReloadingStep(Unit& unit, Transform* aimer, const Turning& turning, Fire&& fire) {
  if (unit.engaged)
    if (Transform* target = LiveTarget(unit.shootingTarget, unit.attackSensor))
      if (aimer && Track(*aimer, *target, turning, unit.targetDir) && unit.readyToShoot) {
        fire();
        unit.readyToShoot = false;
        unit.shootDelta = unit.shootTime;
      }
  if (!unit.readyToShoot) {
    unit.shootDelta -= Time::deltaTime();
    if (unit.shootDelta < 0) unit.readyToShoot = true;
  }
}

}  // namespace UnitAim
