#include "scene/Layers.h"

#include "platform/physics/Physics.h"

namespace {
// Two systems sharing one layer would see each other's volumes: every layer the game names
// must be its own (kGround is the default layer by design, so it is left out).
constexpr int kNamedLayers[] = {Layers::kDefault,       Layers::kUi,
                                Layers::kLandedSoldier, Layers::kBoardSurface,
                                Layers::kBoardArea,     Layers::kCells,
                                Layers::kPlacedCards,   Layers::kPreviewCards,
                                Layers::kSoldier,       Layers::kSoldierSensor,
                                Layers::kSoldierWeapon, Layers::kEnemy,
                                Layers::kRagdoll,       Layers::kCatapultBall,
                                Layers::kEnemySensor,   Layers::kFormation,
                                Layers::kVehicleSensor, Layers::kProp,
                                Layers::kDebris,        Layers::kEnemyBlast,
                                Layers::kMineMarker,    Layers::kPowerupProjectile,
                                Layers::kUnitSensor};
constexpr bool AllDistinct() {
  for (int a : kNamedLayers) {
    if (a < 0 || a > 31) return false;
    int same = 0;
    for (int b : kNamedLayers) same += a == b;
    if (same != 1) return false;
  }
  return true;
}
static_assert(AllDistinct(), "two named physics layers share a number");
}  // namespace

void Layers::SetUpCollisions() {
  const int board[] = {kBoardSurface, kBoardArea, kCells, kPlacedCards, kPreviewCards};
  for (int a : board)
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  Physics::IgnoreLayerCollision(kCells, kPlacedCards, false);
  Physics::IgnoreLayerCollision(kCells, kPreviewCards, false);
  Physics::IgnoreLayerCollision(kPlacedCards, kPlacedCards, false);
  Physics::IgnoreLayerCollision(kPlacedCards, kPreviewCards, false);
  SetUpBattleCollisions();
  SetUpEnemyCollisions();
  SetUpPowerupCollisions();
  SetUpVehicleCollisions();
}

void Layers::SetUpBattleCollisions() {
  const int own[] = {kSoldier, kSoldierSensor, kSoldierWeapon, kRagdoll, kCatapultBall};
  for (int a : own)
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  // Thrown soldiers fly as one volley: they meet the ground and the enemies, never each other.
  Physics::IgnoreLayerCollision(kSoldier, kGround, false);
  Physics::IgnoreLayerCollision(kSoldier, kEnemy, false);
  // The volumes that hurt look for enemies only.
  Physics::IgnoreLayerCollision(kSoldierWeapon, kEnemy, false);
  // Nothing reacts to the landed soldier's own volume; it stays out of every pair.
  // Limbs and the ball come to rest on the ground and touch nothing else.
  Physics::IgnoreLayerCollision(kRagdoll, kGround, false);
  Physics::IgnoreLayerCollision(kCatapultBall, kGround, false);
  for (int b = 0; b < Physics::kLayerCount; ++b)
    Physics::IgnoreLayerCollision(kUnitSensor, b, true);
  Physics::IgnoreLayerCollision(kUnitSensor, kEnemy, false);
}

void Layers::SetUpEnemyCollisions() {
  for (int a : {kEnemySensor, kFormation})
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  Physics::IgnoreLayerCollision(kEnemySensor, kLandedSoldier, false);
  Physics::IgnoreLayerCollision(kFormation, kEnemy, false);
}

void Layers::SetUpPowerupCollisions() {
  for (int a : {kMineMarker, kPowerupProjectile})
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  Physics::IgnoreLayerCollision(kPowerupProjectile, kGround, false);
  Physics::IgnoreLayerCollision(kPowerupProjectile, kEnemy, false);
}

// Vehicles and props --------------------------------------------------------------------

void Layers::SetUpVehicleCollisions() {
  for (int a : {kVehicleSensor, kProp, kDebris, kEnemyBlast})
    for (int b = 0; b < Physics::kLayerCount; ++b) Physics::IgnoreLayerCollision(a, b, true);
  Physics::IgnoreLayerCollision(kVehicleSensor, kLandedSoldier, false);
  // Props are broken by what the player throws and swings and by blasts, and stop wrecks.
  for (int b : {kSoldier, kSoldierWeapon, kEnemyBlast, kEnemy, kDebris})
    Physics::IgnoreLayerCollision(kProp, b, false);
  // Pieces bounce off the ground and each other, and come to rest.
  Physics::IgnoreLayerCollision(kDebris, kGround, false);
  Physics::IgnoreLayerCollision(kDebris, kDebris, false);
  Physics::IgnoreLayerCollision(kEnemyBlast, kLandedSoldier, false);
  for (int b = 0; b < Physics::kLayerCount; ++b)
    Physics::IgnoreLayerCollision(kPatrolMarks, b, true);
  Physics::IgnoreLayerCollision(kPatrolMarks, kPatrolMarks, false);
}
