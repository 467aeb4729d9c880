#include "scene/Layers.h"

#include "platform/physics/Physics.h"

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
