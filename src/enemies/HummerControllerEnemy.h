#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

class AudioSource;
class BulletManagerEnemy;
class Collider;
class GameManager;
class HealthControllerEnemy;
class Material;
class MeshRenderer;
class ParticleSystem;
class PlayerBase;
class Rigidbody;
class Rotator;

// An armoured car with a gun turret. It drives its patrol until the battle starts and goes
// looking for the soldiers after that; once its sensor hands it one, it closes in, holds off at its
// stopping distance, circles away from soldiers that come too close and fires while the muzzle can
// see its target. Sent against the player's base it drives within range of it and shells it until a
// soldier comes into view. Its health is a HealthControllerEnemy without a ragdoll; when that runs
// out the car blows up, flips on real physics, turns black and burns, and its wreck freezes where
// it lies.
class HummerControllerEnemy : public Component {
 public:
  float force = 0;
  float torqueForce = 0;
  float stoppingDistance = 30;
  float damage = 10;
  float speed = 0;
  float turnSpeed = 0;
  float shootDelta = 0;
  float shootTime = 0.3f;
  bool engaged = false;
  bool targetIsVisible = false;
  bool triggerDeath = false;
  Ref<Transform> gunOutput;
  Ref<Transform> gun;
  Ref<Transform> shootingTarget;
  Ref<GameObject> fireParticle;
  Ref<GameObject> explosionParticle;
  Ref<Rigidbody> rb;
  Vector3 targetDir;
  Ref<BulletManagerEnemy> bulletManager;
  Ref<ParticleSystem> shootParticle;
  Ref<HealthControllerEnemy> healthController;
  std::vector<Ref<MeshRenderer>> thisRenderer;
  std::shared_ptr<Material> burnedMat;
  Ref<Collider> sensorCollider;
  Ref<Collider> thisCollider;
  uint32_t layerMask = 0;
  Ref<GameManager> gameManager;
  std::vector<Ref<Transform>> points;
  int currentPoint = 0;
  int totalPoints = 0;
  float rayDis1 = 20;
  float rayDis2 = 0;
  float avoidingSpeed = 5;
  float addingAngle1 = 0;
  float addingAngle2 = 0;
  float currentAddingAngle = 0;
  float addingAngle = 0;
  uint32_t propLayer = 0;
  bool avoidingProp = false;
  Ref<Transform> frontSensor;
  Ref<Transform> leftSensor;
  Ref<Transform> rightSensor;
  Ref<AudioSource> sensorAudioSource;
  std::vector<Ref<Rotator>> wheelRotators;
  // The layer the wreck moves to when it turns solid, so the foot soldiers walking through it
  // do not fling it across the field; -1 keeps the car's own layer.
  int wreckLayer = -1;
  // What the soldiers strike at: a point kept on the side of the body nearest the target, so
  // a soldier beside the car is within reach of it although the car's middle is not. Tagged
  // "Enemy" while the car lives.
  Ref<Transform> strikePoint;
  // The base the car shells while it has no soldier to fight; set while the base is besieged.
  Ref<PlayerBase> besiegedBase;

  // The three bands of the chase, in world units from the target: circling and firing below
  // closeRange, closing in and firing below fireRange, closing in without fire below loseRange,
  // dropping the target beyond. Our soldiers stand two units tall, so the scene sets them
  // tighter than these defaults to keep the car within reach of the blows it must take.
  float closeRange = 30;
  float fireRange = 45;
  float loseRange = 60;
  // The line of sight and the bullets look at the target's chest, this far above its origin.
  static constexpr float kChestHeight = 1;
  static constexpr float kSightLength = 150;
  static constexpr float kGunTurnRate = 20;
  static constexpr float kGunRestRate = 10;
  // A patrol point counts as reached this close.
  static constexpr float kPointReached = 20;
  // Circling, the car heads this far (degrees) off the tangent of its circle, outwards, so a
  // soldier that closed in is left behind and the car comes round again at range.
  static constexpr float kCircleOutward = 35;
  // Shells aim at the middle of the base's walls.
  static constexpr float kBaseAimHeight = 1.5f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void SetTarget(Transform* enemy);
  void MoveTowardsTarget(Transform* theTarget);
  void MoveAroundTarget();
  void AvoidProps();
  void Shoot();
  Routine Die();
  // Sends the car against `base` while no soldier is in view; nullptr calls it off.
  void AttackBase(PlayerBase* base);

 private:
  void AimAndFire(Transform& target);
  // Turns the gun along `direction` and fires when the sight from the muzzle to `aim` meets
  // what `isMark` accepts; behind cover the countdown waits.
  template <class Mark>
  void AimAlong(Vector3 direction, Vector3 aim, Transform& target, Mark isMark);
  void ShellBase(PlayerBase& base);
  void FireAt(Transform* target);
  void DropTarget();
  void Drive(Quaternion goal);
  void Patrol();
  // The landed soldier nearest the car once the battle is on; nullptr before it.
  Transform* NearestLandedSoldier() const;
  void SpinWheels(bool spin);
  void FollowTarget(Transform& target);
};
