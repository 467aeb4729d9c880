#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class Animator;
class AudioClip;
class AudioSource;
class EnemySensor;
class FormationManager;
class GameManager;
class HealthControllerEnemy;
class ParticleSystem;
class PlayerBase;

// One enemy foot soldier: runs to the ring place the formation gives it and cheers; once called
// it sweeps for a player soldier, chases and strikes it, and searches again when that soldier
// falls; at the end of a wave it walks back to its formation slot. Sent against the player's
// base, it runs to the nearest wall and strikes it until it is given a soldier.
class EnemyController : public Component {
 public:
  bool formedOnce = false;
  bool fightedOnce = false;
  bool triggerDeath = false;
  float attackDis = 3;
  float shortDis = 0;
  float longDis = 0;
  Ref<Transform> attackTarget;
  // The base this enemy marches on while it has no soldier to fight.
  Ref<PlayerBase> assaultTarget;
  Ref<GameObject> lookTarget;
  Ref<Animator> thisAnimator;
  Ref<EnemySensor> sensor;
  Ref<FormationManager> formationManager;
  Ref<GameManager> gameManager;
  Ref<HealthControllerEnemy> healthController;
  float moveSpeed1 = 5;
  float moveSpeed2 = 15;
  float turnSpeed = 5;
  uint32_t soldierLayer = 0;
  Vector3 formedPoint;
  Quaternion qOffset = Quaternion::identity();
  Ref<ParticleSystem> slashEffect;
  Ref<AudioSource> audioSource;
  // The sound of this kind's weapon landing.
  std::shared_ptr<const AudioClip> hitSound;

  // A striking enemy keeps striking until its target is this much further than the chase stops.
  static constexpr float kRangeHysteresis = 0.2f;
  static constexpr float kStrikeDamage = 30;
  static constexpr float kArriveDistance = 1;
  static constexpr float kSlotArriveDistance = 0.2f;
  static constexpr float kFacingTime = 1;
  static constexpr float kSettleTime = 0.3f;
  static constexpr float kWalkBackFactor = 0.75f;
  static constexpr float kProbeHeight = 2;
  static constexpr float kProbeLength = 7;

  void Awake() override;
  void Start() override;
  void Update() override;

  void MoveToGetFormed(Vector3 theTarget, Vector3 center);
  void SensorState(bool state);
  void SetAttackTarget(Transform* theTarget);
  // The horde's charge: whatever it was doing (standing in its slot, marching in from the
  // reserve, walking back), the enemy runs at `theTarget` and fights it.
  void Charge(Transform& theTarget);
  // March on `base` and strike it; nullptr calls the march off.
  void AttackBase(PlayerBase* base);
  void BackToFirstPos();
  void Hit();
  void SlashEffect();
  void Move();

  Routine MoveToGetFormedIE(Vector3 theTarget, Vector3 center);
  // Room for its march into formation in the routine pool, taken when the enemy is built.
  RoutineReserve formingFrame_{MoveToGetFormedIE(Vector3{}, Vector3{})};
  Routine BackToFirstPosIE();

  std::span<const Callable> Callables() const override;

 private:
  void TurnTowards(Quaternion goal, float factor);
  void TurnTowardsDirection(Vector3 direction, float factor);
  void SetBool(const char* name, bool value);
  void SetTrigger(const char* name);
  void MarchOnBase(PlayerBase& base);
  Vector3 WallPoint(const PlayerBase& base) const;
  float WallDistance(const PlayerBase& base) const;
};
