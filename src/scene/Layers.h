#pragma once
#include <cstdint>

// Every physics layer the game uses, in one place. A layer is one bit of the masks that rays
// and the collision matrix take; what each layer meets is set up by SetUpCollisions.
struct Layers {
  static constexpr int kDefault = 0;
  static constexpr int kUi = 5;
  // Soldiers that have landed on the battlefield (fixed by the landing rules).
  static constexpr int kLandedSoldier = 9;

  // The card board.
  // The plane a dragged card is laid on (CardManager.layerMask): the whole ground around the
  // board, so a card follows the finger everywhere.
  static constexpr int kBoardSurface = 20;
  // The board's own area (CardManager.waterMask): inside it dragged cards snap to the grid.
  static constexpr int kBoardArea = 21;
  // The cells' trigger volumes.
  static constexpr int kCells = 22;
  // Placed cards (CardManager.hitLayer): what a press on the board picks up.
  static constexpr int kPlacedCards = 23;
  // The previews shown while a hand card is dragged; never picked up by a press.
  static constexpr int kPreviewCards = 24;

  // The landing surface: the ground of every environment stays on the default layer.
  static constexpr int kGround = kDefault;
  // Soldiers from their spawn to their landing: waiting, walking, seated and flying.
  static constexpr int kSoldier = 10;
  // The landed soldier's growing volume.
  static constexpr int kSoldierSensor = 11;
  // The soldiers' damage volumes: the in-flight blast and the melee swing.
  static constexpr int kSoldierWeapon = 12;
  // Enemy bodies, the ones the player's volumes hurt.
  static constexpr int kEnemy = 13;
  // Loose limbs of the fallen; they only rest on the ground.
  static constexpr int kRagdoll = 14;
  // The catapult's ball, the flight camera's target.
  static constexpr int kCatapultBall = 15;

  // The enemy's sweeping search volume: it only looks for landed soldiers.
  static constexpr int kEnemySensor = 16;
  // The formation's gathering volume: it only looks for enemies.
  static constexpr int kFormation = 17;
  // Vehicles and the battlefield: the car's look-out volume (it only sees landed soldiers),
  // breakable props and the player's base, the pieces of broken props, and enemy blasts.
  static constexpr int kVehicleSensor = 18;
  static constexpr int kProp = 19;
  static constexpr int kDebris = 27;
  static constexpr int kEnemyBlast = 28;
  // The cars' patrol points and the volumes of the props that stand on them: they meet only
  // each other, so a prop can mark the points it covers as out of reach.
  static constexpr int kPatrolMarks = 30;

  // The mine markers: only the tap ray looks for them.
  static constexpr int kMineMarker = 25;
  // The air stone in flight: it stops at the ground or the first enemy.
  static constexpr int kPowerupProjectile = 26;
  // The reach of the standing units (card units and emplacements); it only sees enemies.
  static constexpr int kUnitSensor = 29;

  static constexpr uint32_t Bit(int layer) { return 1u << layer; }

  // The board's volumes meet only each other: cells with cards, cards with cards. The two ray
  // surfaces meet nothing at all. Idempotent; the matrix outlives scene loads.
  static void SetUpCollisions();
  // What soldiers, their volumes, enemies, limbs and the ball meet.
  static void SetUpBattleCollisions();
  // What the search and gathering volumes meet.
  static void SetUpEnemyCollisions();
  // The markers meet nothing, the stone the ground and the enemies.
  static void SetUpPowerupCollisions();
  // Vehicles and props: what the look-out, props, debris and blasts meet.
  static void SetUpVehicleCollisions();
};
