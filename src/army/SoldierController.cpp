#include "army/SoldierController.h"

#include <algorithm>
#include <cmath>

#include "army/BulletManagerSoldier.h"
#include "army/HealthController.h"
#include "army/SoldierSensor.h"
#include "effects/Enabler.h"
#include "enemies/EnemyController.h"
#include "enemies/HealthControllerEnemy.h"
#include "enemies/HummerControllerEnemy.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/SceneParts.h"

namespace {

HealthControllerEnemy* EnemyHealthOf(Transform& t) {
  if (auto* h = t.gameObject().GetComponent<HealthControllerEnemy>()) return h;
  return t.gameObject().GetComponentInParent<HealthControllerEnemy>(true);
}

// Guards LookRotation, which has no answer for a direction of no length; anything shorter than
// 0.00001 units counts as zero.
bool IsZero(Vector3 v) {
  return v.sqrMagnitude() < 1e-10f;
}

}  // namespace

std::span<const Callable> SoldierController::Callables() const {
  // The animation sets call these at their impact frames.
  static const Callable table[] = {LEGION_CALLABLE(SoldierController, Hit),
                                   LEGION_CALLABLE(SoldierController, Hit_Hammer),
                                   LEGION_CALLABLE(SoldierController, SlashEffect),
                                   LEGION_CALLABLE(SoldierController, SlashEffect2),
                                   LEGION_CALLABLE(SoldierController, EnableAxeHitter),
                                   LEGION_CALLABLE(SoldierController, DisableAxehitter),
                                   LEGION_CALLABLE(SoldierController, Shoot),
                                   LEGION_CALLABLE(SoldierController, Move)};
  return table;
}

void SoldierController::Awake() {
  rb = GetComponent<Rigidbody>();
  healthController = GetComponent<HealthController>();
  gameManager = scene().FindObjectOfType<GameManager>(true);
  // Enemies sign up as targets as their sensors sweep over the soldier in the fight: the
  // room for a crowd of them is taken with the soldier.
  attackTargets.reserve(kReservedTargets);
}

Collider* SoldierController::OwnCollider() const {
  return GetComponent<Collider>();
}

Transform* SoldierController::FirstTarget() const {
  return attackTargets.empty() ? nullptr : attackTargets.front().get();
}

float SoldierController::TypeDamage() const {
  // Types count from 1 and the list from 0: type 7 reads entry 6, and type 0, unarmed, gives 0.
  if (!gameManager || armyType < 1 || armyType > static_cast<int>(gameManager->cardDamages.size()))
    return 0;
  return gameManager->cardDamages[armyType - 1];
}

// ---------------------------------------------------------------- per frame

void SoldierController::Update() {
  if (healthController && healthController->isDead) {
    if (!triggerDeath) {
      // Once, so a corpse stops blocking the living and the volumes that look for them.
      if (Collider* c = OwnCollider()) c->SetEnabled(false);
      triggerDeath = true;
    }
    return;
  }
  if (landed)
    Fight();
  else
    FlightPose();
}

void SoldierController::Fight() {
  if (attackTargets.empty()) return;
  Transform* first = FirstTarget();
  if (!first || !first->gameObject().CompareTag("Enemy")) {
    attackTargets.erase(attackTargets.begin());
    if (thisAnimator) {
      thisAnimator->SetBool("isAttacking", false);
      thisAnimator->SetBool("isRunning", false);
    }
    return;
  }
  const Vector3 position = transform().position();
  // A car is measured to its hull, not its middle: closing in on its middle would walk the
  // soldier into its body.
  const HummerControllerEnemy* hummer = CarOf(*first);
  const bool car = hummer != nullptr;
  const float distance = car ? HullDistance(*hummer, *first, position)
                             : Vector3::Distance(position, first->position());
  const bool inReach = distance < attackDis;
  // An enemy that strikes from beyond the soldier's blow is answered: the soldier steps in.
  // A car is run down: it holds off at range, so waiting for it is dying, and it drives on
  // while the blow comes, so the soldier closes to well inside its reach and keeps after it.
  const bool stepIn = car ? distance >= closeInDis * kCarChaseShare
                          : distance >= closeInDis && StrikesMe(*first, distance);
  if (thisAnimator) {
    thisAnimator->SetBool("isAttacking", inReach);
    thisAnimator->SetBool("isRunning", stepIn && !inReach);
  }
  if (stepIn) Move();
  Vector3 d = first->position() - position;
  d.y = 0;
  if (!IsZero(d))
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(d),
                                              Time::deltaTime() * turnSpeed));
}

void SoldierController::FlightPose() {
  const float vy = rb ? rb->velocity().y : 0.0f;
  if (vy == 0) return;  // seated (kinematic) or waiting
  const float yaw = transform().eulerAngles().y;
  const float k = Time::deltaTime() * kFlightTurnRate;
  const Quaternion upright = Quaternion::Euler(0, yaw, 0);
  // Rising, the soldier is held upright; falling, it pitches to 90 degrees with its yaw kept,
  // until closeToGround brings it upright again.
  if (vy > 0) {
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), upright, k));
    return;
  }
  if (closeToGround) {
    // Straightens up just before touching down.
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), upright, k));
    return;
  }
  transform().SetRotation(
      Quaternion::Slerp(transform().rotation(), Quaternion::Euler(90, yaw, 0), k));
  // Asked on each falling frame until the ray hits; after that the closeToGround branch above
  // returns first.
  CheckClosingToGround();
}

void SoldierController::OnTriggerEnter(Collider& other) {
  // The flag keeps a second ground contact from running the landing again.
  if (!landed && other.gameObject().CompareTag("Ground")) Land();
}

// ---------------------------------------------------------------- arming

void SoldierController::GrabTheWeapon() {
  if (thisAnimator) thisAnimator->SetTrigger("grab");
  // Reads armyLevel at this moment, so the level must be set before the grab.
  SetMaxHealth();
}

void SoldierController::SetMaxHealth() {
  if (healthController) healthController->SetHealth(armyLevel);
}

void SoldierController::AppearTheWeapon(int weaponType) {
  // Must be stored before the coroutine starts, which picks the weapon, the reach and the
  // animation set by it.
  armyType = weaponType;
  StartCoroutine(AppearTheWeaponIE());
}

void SoldierController::TakeUpType() {
  // Multiplies the current value, so this may run only once per soldier: the default 3 becomes 6
  // for a spear and 12 for arrows, and a second call would multiply again.
  if (armyType == spearArmyType) attackDis *= 2;
  if (armyType == swordShieldArmyType && healthController) healthController->hasDodge = true;
  if (armyType == arrowArmyType) attackDis *= 4;
  // A spear thrust and an arrow land from the soldier's whole reach; a hand weapon's only close by.
  closeInDis =
      armyType == spearArmyType || armyType == arrowArmyType ? attackDis : kMeleeStrikeReach;
}

Routine SoldierController::AppearTheWeaponIE() {
  if (GameObject* held = At(weapons, armyType - 1)) held->SetActive(true);
  if (appearWeaponEnabler)
    if (Transform* mount = At(weaponParents, 0))
      appearWeaponEnabler->EnableObject(mount->position(), 0);
  TakeUpType();
  co_await Seconds{0.3f};
  if (thisAnimator) thisAnimator->SetTrigger("idle");
  co_await Seconds{0.2f};
  const int t = armyType - 1;
  // The set is swapped before the walk starts, so MoveToBucket sets isRunning on the controller
  // that stays.
  if (thisAnimator && t >= 0 && t < static_cast<int>(soldierAnimatorControllers.size()) &&
      soldierAnimatorControllers[t])
    thisAnimator->SetController(soldierAnimatorControllers[t]);
  StartCoroutine(MoveToBucket());
}

void SoldierController::AppearExtraWeapon(int extraWeaponIndex, int whichParent) {
  if (GameObject* extra = At(extraWeapons, extraWeaponIndex)) extra->SetActive(true);
  if (appearWeaponEnabler)
    if (Transform* mount = At(weaponParents, whichParent))
      appearWeaponEnabler->EnableObject(mount->position(), 0);
}

void SoldierController::JoinSquad(const SoldierController& leader, Vector3 at) {
  // Out of its sleeping holder: awake from here on.
  transform().SetParent(nullptr, true);
  transform().SetPositionAndRotation(at, leader.transform().rotation());
  armyType = leader.armyType;
  armyLevel = leader.armyLevel;
  if (GameObject* held = At(weapons, armyType - 1)) held->SetActive(true);
  for (size_t i = 0; i < extraWeapons.size() && i < leader.extraWeapons.size(); ++i)
    if (extraWeapons[i] && leader.extraWeapons[i])
      extraWeapons[i]->SetActive(leader.extraWeapons[i]->activeSelf());
  TakeUpType();
  SetMaxHealth();
  const int t = armyType - 1;
  if (thisAnimator && t >= 0 && t < static_cast<int>(soldierAnimatorControllers.size()) &&
      soldierAnimatorControllers[t])
    thisAnimator->SetController(soldierAnimatorControllers[t]);
  if (rb) rb->isKinematic = true;
}

// ---------------------------------------------------------------- into the bucket

void SoldierController::WalkStep(Vector3 goal) {
  const float dt = Time::deltaTime();
  // The step follows the present facing and the turn comes after it, so the soldier swings round
  // to its goal gradually. At the default speed it covers 10 units a second: 0.2 in a frame of
  // 0.02 s, less than the 0.3 at which MoveToBucket takes a goal as reached.
  transform().Translate(transform().forward() * (speed * speedFactor * dt));
  const Vector3 toGoal = goal - transform().position();
  if (!IsZero(toGoal))
    transform().SetRotation(Quaternion::Slerp(
        transform().rotation(), Quaternion::LookRotation(toGoal), dt * turnSpeed * 2));
}

Routine SoldierController::MoveToBucket() {
  if (thisAnimator) thisAnimator->SetBool("isRunning", true);
  // A short step toward the middle first, so the row does not walk through the board.
  const Vector3 start = transform().position();
  // From x = 4 this gives x = 2, from x = -4 it gives x = -2; z is 1 whatever the start.
  const Vector3 aside(start.x > 0 ? start.x - kFirstStepAside : start.x + kFirstStepAside, start.y,
                      1);
  while (Vector3::Distance(transform().position(), aside) > disToTarget) {
    WalkStep(aside);
    co_await NextFrame{};
  }
  // Fallback when there is no place with this index: the last leg then leads back to the spot
  // reached now.
  Vector3 seat = transform().position();
  if (gameManager)
    if (GameObject* place = At(gameManager->bucketPlaces, bucketPlaceIndex))
      seat = place->transform().position();
  // The bucket's position is read anew each step, so the walk follows it if it moves, while the
  // seat was read once above.
  while (bucketTop &&
         Vector3::Distance(transform().position(), bucketTop->position()) > disToTarget) {
    WalkStep(bucketTop->position());
    co_await NextFrame{};
  }
  while (Vector3::Distance(transform().position(), seat) > disToTarget) {
    WalkStep(seat);
    co_await NextFrame{};
  }
  if (thisAnimator) thisAnimator->SetBool("isRunning", false);
  if (gameManager) {
    // Done after the last leg, so soldiers still on their way are not counted as seated.
    gameManager->bucketNeedCount -= 1;
    gameManager->currentSoldiers.emplace_back(gameObject());
  }
  transform().SetParent(spoonParent.get(), true);
  // Settles upright, facing the battlefield.
  float timer = 0;
  while (timer < kSeatTime) {
    // With turnSpeed 5 and frames of 0.02 s each pass closes a tenth of the remaining angle; after
    // the full second about half a percent is left.
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::identity(),
                                              Time::deltaTime() * turnSpeed));
    timer += Time::deltaTime();
    co_await NextFrame{};
  }
}

// ---------------------------------------------------------------- flight and landing

void SoldierController::Throw() {
  // Leaves the spoon before physics takes over, or the parent's motion would go on carrying the
  // soldier. No launch speed is set here; the body is only freed to take one.
  transform().SetParent(nullptr, true);
  if (rb) rb->isKinematic = false;
  if (windEffect) windEffect->SetActive(true);
  if (thisAnimator) thisAnimator->SetBool("inAir", true);
}

void SoldierController::CheckClosingToGround() {
  RaycastHit hit;
  // Looks rayDis1 units down and sees groundLayer alone, so units below do not count as ground. A
  // miss changes nothing.
  if (!Physics::Raycast(transform().position(), Vector3::down(), rayDis1, groundLayer, hit)) return;
  closeToGround = true;
  // From here the soldier passes into the ground instead of bouncing off it, and the
  // ground's entry is what lands it.
  if (Collider* c = OwnCollider()) c->isTrigger = true;
}

void SoldierController::Land() {
  landed = true;
  if (rb) {
    rb->isKinematic = true;
    rb->mass = 300;
    rb->drag = 10;
    rb->angularDrag = 10;
  }
  Vector3 p = transform().position();
  p.y = 1;
  transform().SetPosition(p);
  // Down through a driving car (its body lets things pass), the soldier would stand inside it,
  // head and shoulders out of the roof: it hops clear and settles there instead.
  if (const Collider* vehicle = VehicleAround())
    StartCoroutine(StepOffVehicle(BesideVehicle(*vehicle)));
  else
    StartCoroutine(KinematicCycle());
  if (rb) rb->constraints = RigidbodyConstraints::FreezeRotation;
  if (thisAnimator) {
    thisAnimator->SetTrigger("land");
    thisAnimator->SetBool("inAir", false);
  }
  if (landEffects) landEffects->EnableObject(transform().position(), 0);
  if (audioSource && landSound) audioSource->PlayOneShot(landSound);
  if (windEffect) windEffect->SetActive(false);
  if (gameManager) gameManager->DirtLandEffect(transform().position());
  if (sensor) sensor->gameObject().SetActive(true);
  gameObject().SetTag("Soldier");
  gameObject().SetLayer(kLandedLayer);
  if (Collider* c = OwnCollider()) c->isTrigger = false;
}

Collider* SoldierController::VehicleAround() const {
  if (vehicleLayer == 0) return nullptr;
  const Collider* own = OwnCollider();
  for (Collider* c : Physics::OverlapSphere(transform().position(), kBodyRadius, vehicleLayer)) {
    if (c == own) continue;
    const Bounds b = c->bounds();
    if (std::min(b.extents.x, b.extents.z) >= kVehicleMinHalfWidth) return c;
  }
  return nullptr;
}

Vector3 SoldierController::BesideVehicle(const Collider& vehicle) const {
  const Bounds b = vehicle.bounds();
  Vector3 p = transform().position();
  const float dx = p.x - b.center.x, dz = p.z - b.center.z;
  // Out through the nearer of the long and the short sides.
  const float clearX = b.extents.x + kBodyRadius + kStepOffGap;
  const float clearZ = b.extents.z + kBodyRadius + kStepOffGap;
  if (clearX - std::fabs(dx) <= clearZ - std::fabs(dz))
    p.x = b.center.x + (dx < 0 ? -clearX : clearX);
  else
    p.z = b.center.z + (dz < 0 ? -clearZ : clearZ);
  return p;
}

Routine SoldierController::StepOffVehicle(Vector3 spot) {
  const Vector3 from = transform().position();
  float t = 0;
  while (t < kStepOffTime) {
    t = std::min(kStepOffTime, t + Time::deltaTime());
    const float k = t / kStepOffTime;
    Vector3 p = Vector3::Lerp(from, spot, k);
    p.y += 4 * kStepOffHeight * k * (1 - k);
    transform().SetPosition(p);
    co_await NextFrame{};
  }
  transform().SetPosition(spot);
  co_await KinematicCycle();
}

Routine SoldierController::KinematicCycle() {
  // A moment of real physics lets the soldier settle on the ground and off its neighbours.
  co_await Seconds{0.2f};
  if (rb) rb->isKinematic = false;
  co_await Seconds{0.2f};
  if (rb) rb->isKinematic = true;
}

// ---------------------------------------------------------------- combat

void SoldierController::SetAttackTarget(Transform* target) {
  if (!target) return;
  for (const Ref<Transform>& t : attackTargets)
    if (t.get() == target) return;
  // The fallen behind the first stay listed until they come up; when the list is full they
  // make room, rather than the list growing in the middle of a fight.
  if (attackTargets.size() == attackTargets.capacity())
    std::erase_if(attackTargets, [](const Ref<Transform>& t) {
      return !t || !t->gameObject().CompareTag("Enemy");
    });
  attackTargets.emplace_back(target);
}

void SoldierController::Hit() {
  Transform* first = FirstTarget();
  // The target may have gone since the swing began, so it is looked up afresh at the impact frame.
  // Distance is not tested again.
  if (!first) return;
  if (HealthControllerEnemy* enemy = EnemyHealthOf(*first)) {
    PlayBlowSound();
    // A type damage of 40 at level 3 passes on 120.
    enemy->ReduceHealth(TypeDamage() * static_cast<float>(armyLevel), &transform(), false, true);
  }
}

void SoldierController::Hit_Hammer() {
  Transform* first = FirstTarget();
  if (!first) return;
  HealthControllerEnemy* enemy = EnemyHealthOf(*first);
  if (!enemy) return;
  PlayBlowSound();
  // The hammer hits at the type damage whatever the level, and sometimes stuns.
  enemy->ReduceHealth(TypeDamage(), &transform(), false, true);
  if (Random::Range(0, kStunOdds) == 1) enemy->Stun();
}

void SoldierController::SlashEffect() {
  if (ParticleSystem* fx = At(slashEffects, armyType - 1)) fx->Play();
}

void SoldierController::SlashEffect2() {
  if (ParticleSystem* fx = At(slashEffects2, armyType - 1)) fx->Play();
}

void SoldierController::EnableAxeHitter() {
  // The object stays on until the animation calls DisableAxehitter, so a set that uses one call
  // needs the other too.
  if (axeHitter) axeHitter->SetActive(true);
  PlayBlowSound();
}

void SoldierController::DisableAxehitter() {
  if (axeHitter) axeHitter->SetActive(false);
}

void SoldierController::Shoot() {
  Transform* first = FirstTarget();
  if (!first || !bulletManagerSoldier) return;
  PlayBlowSound();
  bulletManagerSoldier->ShootWithTheDamage(first, arrowOutput.get(),
                                           TypeDamage() * static_cast<float>(armyLevel));
}

HummerControllerEnemy* SoldierController::CarOf(Transform& enemy) {
  if (carLookedUpFor_.get() != &enemy) {
    carLookedUpFor_ = &enemy;
    carLookedUp_ = enemy.GetComponentInParent<HummerControllerEnemy>(true);
  }
  // A car put away counts as none, as the search of the active parents would find none.
  HummerControllerEnemy* car = carLookedUp_.get();
  return car && car->gameObject().activeInHierarchy() ? car : nullptr;
}

float SoldierController::HullDistance(const HummerControllerEnemy& car, Transform& at,
                                      Vector3 from) {
  const Collider* hull = car.thisCollider.get();
  if (!hull) return Vector3::Distance(from, at.position());
  // On the ground plane, from the nearest point of the body's box.
  const Bounds b = hull->bounds();
  const float dx = std::max(std::fabs(from.x - b.center.x) - b.extents.x, 0.0f);
  const float dz = std::max(std::fabs(from.z - b.center.z) - b.extents.z, 0.0f);
  return std::sqrt(dx * dx + dz * dz);
}

bool SoldierController::StrikesMe(Transform& enemy, float distance) const {
  // Looked up on the target object itself, not its parents; a target without the component never
  // draws the soldier in. The range compared is the enemy's own.
  const EnemyController* e = enemy.gameObject().GetComponent<EnemyController>();
  return e && e->attackTarget.get() == &transform() && distance < e->attackDis;
}

void SoldierController::Move() {
  const float dt = Time::deltaTime();
  // One frame's step, without the speedFactor of the walk to the bucket. It comes before the
  // target check, so a call without a target still moves the soldier straight ahead.
  transform().Translate(transform().forward() * (speed * dt));
  Transform* first = FirstTarget();
  if (!first) return;
  const Vector3 d = first->position() - transform().position();
  if (!IsZero(d))
    transform().SetRotation(
        Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(d), dt * turnSpeed));
}

void SoldierController::PlayBlowSound() {
  if (!audioSource || armyType < 1 || armyType > static_cast<int>(blowSounds.size())) return;
  if (const auto& clip = blowSounds[armyType - 1]) audioSource->PlayOneShot(clip);
}
