#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

class Animator;
class AudioClip;
class AudioSource;
class BulletManagerSoldier;
class Collider;
class Enabler;
class GameManager;
class HealthController;
class HummerControllerEnemy;
class ParticleSystem;
class Rigidbody;
class SoldierSensor;

// A thrown soldier: it waits unarmed beside the board, is armed by a card's weapon, walks into
// the catapult bucket, flies, lands and fights the enemies that engage it. The fields follow
// the order designers know them in.
class SoldierController : public Component {
 public:
  bool closeToGround = false;
  bool landed = false;
  bool triggerDeath = false;
  int bucketPlaceIndex = 0;
  int armyType = 0;
  int armyLevel = 1;
  float attackDis = 3;
  // How close the soldier's blow lands. An enemy striking from farther away (a spear, a brute's
  // long arm) would otherwise hit a soldier that cannot answer: the soldier steps in to this.
  float closeInDis = kMeleeStrikeReach;
  std::vector<Ref<Transform>> attackTargets;
  static constexpr size_t kReservedTargets = 16;
  Ref<Transform> spoonParent;
  Ref<Rigidbody> rb;
  Ref<Animator> thisAnimator;
  Ref<Enabler> landEffects;
  Ref<Enabler> appearWeaponEnabler;
  Ref<SoldierSensor> sensor;
  Ref<HealthController> healthController;
  Ref<GameObject> windEffect;
  Ref<GameManager> gameManager;
  std::vector<Ref<Transform>> weaponParents;
  std::vector<Ref<GameObject>> weapons;
  std::vector<Ref<GameObject>> extraWeapons;
  std::vector<ControllerPtr> soldierAnimatorControllers;
  const int spearArmyType = 7;
  const int swordShieldArmyType = 8;
  const int arrowArmyType = 9;
  Ref<Transform> bucketTop;
  const float speedFactor = 2;
  const float disToTarget = 0.3f;
  uint32_t groundLayer = 0;
  float rayDis1 = 2;
  float rayDis2 = 2;
  uint32_t afterLandLayer = 0;
  // Where the enemy cars are: a soldier that comes down inside one's body (its solid shape is
  // off while it drives, so nothing stopped the fall) hops out beside it.
  uint32_t vehicleLayer = 0;
  float speed = 5;
  float turnSpeed = 5;
  float hitForce = 3;
  std::vector<Ref<ParticleSystem>> slashEffects;
  std::vector<Ref<ParticleSystem>> slashEffects2;
  Ref<GameObject> axeHitter;
  Ref<BulletManagerSoldier> bulletManagerSoldier;
  Ref<Transform> arrowOutput;
  Ref<AudioSource> audioSource;
  // One per unit type: the blow (or the bow shot) of that type's weapon.
  std::vector<std::shared_ptr<const AudioClip>> blowSounds;
  std::shared_ptr<const AudioClip> landSound;

  // Where a hand weapon's blow lands, from the soldier's centre to the enemy's: inside the swing
  // volume in front of the soldier, and inside every enemy kind's strike range.
  static constexpr float kMeleeStrikeReach = 2.0f;
  // A soldier running down a car keeps after it until this share of its blow's reach is left.
  static constexpr float kCarChaseShare = 0.5f;
  // The layer landed soldiers fight on.
  static constexpr int kLandedLayer = 9;
  // Rates of the in-flight turns and of settling into the seat.
  static constexpr float kFlightTurnRate = 5.0f;
  static constexpr float kSeatTime = 1.0f;
  // How far toward the middle the first step of the walk to the bucket goes.
  static constexpr float kFirstStepAside = 2.0f;
  // The hop out of a car: its time, its height, and the gap left to the car's side. A body on
  // the car layer narrower than kVehicleMinHalfWidth is a foot soldier, not a car.
  static constexpr float kStepOffTime = 0.35f;
  static constexpr float kStepOffHeight = 1.2f;
  static constexpr float kStepOffGap = 0.6f;
  static constexpr float kBodyRadius = 0.45f;
  static constexpr float kVehicleMinHalfWidth = 1.0f;
  // One hammer blow in this many stuns.
  static constexpr int kStunOdds = 5;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  // ---- arming
  void GrabTheWeapon();
  void SetMaxHealth();
  void AppearTheWeapon(int weaponType);
  // The reach and the defence that come with the weapon type in `armyType`.
  void TakeUpType();
  void AppearExtraWeapon(int extraWeaponIndex, int whichParent);
  // A sleeping soldier wakes at `at` beside `leader`, in the bucket, armed as the leader is
  // (type, level, extra weapons, reach, health, moves), to be thrown with it.
  void JoinSquad(const SoldierController& leader, Vector3 at);

  // ---- the way into the bucket, the flight and the landing
  Routine MoveToBucket();
  void Throw();
  void CheckClosingToGround();
  void Land();

  // ---- combat
  void SetAttackTarget(Transform* target);
  void Hit();
  void Hit_Hammer();
  void SlashEffect();
  void SlashEffect2();
  void EnableAxeHitter();
  void DisableAxehitter();
  void Shoot();
  void Move();

  // The type damage of this soldier's card type, before any level factor; 0 when unarmed.
  float TypeDamage() const;

  std::span<const Callable> Callables() const override;

 private:
  Routine AppearTheWeaponIE();
  // Whether `enemy`, `distance` away, is striking this soldier now.
  bool StrikesMe(Transform& enemy, float distance) const;
  // The car `enemy` belongs to, or null for one on foot. A soldier fights one target for many
  // frames, so the last answer is kept with the target it was for.
  HummerControllerEnemy* CarOf(Transform& enemy);
  // How far `from` is from the body of `car`, whose target is `at`, on the ground.
  static float HullDistance(const HummerControllerEnemy& car, Transform& at, Vector3 from);
  Routine KinematicCycle();
  Ref<Transform> carLookedUpFor_;
  Ref<HummerControllerEnemy> carLookedUp_;
  // The car body the soldier stands inside, if any.
  Collider* VehicleAround() const;
  // The nearest spot on the ground clear of the car, beside the side the soldier is nearest to.
  Vector3 BesideVehicle(const Collider& vehicle) const;
  Routine StepOffVehicle(Vector3 spot);
  // One step of the walk into the bucket: forward, then a turn toward the goal.
  void WalkStep(Vector3 goal);
  void Fight();
  void FlightPose();
  void PlayBlowSound();
  Transform* FirstTarget() const;
  Collider* OwnCollider() const;
};
