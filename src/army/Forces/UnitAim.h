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

}  // namespace UnitAim
