#pragma once
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class GameData;

// The designer values of data/vehicles.json: the armoured car, the player base, and the
// breakable props each theme scatters over the field. Where a level design puts its cars and its
// base is the design's own (data/levels/).
// Checked as read; a value the game cannot use stops start-up with a DataError naming the
// file, the place and the problem.
struct VehicleData {
  struct Vehicle {
    float health = 2400;  // at level 1
    int coins = 25;
    float bulletDamage = 40;
    float speed = 0.2f;  // units per physics step
    float turnSpeed = 2;
    float stoppingDistance = 20;
    float closeRange = 30, fireRange = 45, loseRange = 60;
    float sensorRadius = 36;
    float force = 60;  // upward impulse of the blast that kills it
    float torqueForce = 40;
    float bulletSpeed = 70;
    int bulletCount = 60;
    float aimOffset = 0;
    float rayDis1 = 10, rayDis2 = 6;
    float avoidingSpeed = 5;
    float addingAngle1 = 50, addingAngle2 = 35;
    float blastDamage = 250;
    float blastRadius = 5;
    // The patrol before a soldier comes into view: patrolPoints points on a circle of
    // patrolRadius that starts at the car's place and lies beyond it, away from the board.
    // 0 points: the car waits where it stands.
    int patrolPoints = 0;
    float patrolRadius = 0;
  };
  struct Base {
    float health = 1000;
    // Seconds the battlefield may stand without a landed soldier before the enemy marches on
    // the base, and how many foot soldiers march.
    float siegeDelay = 45;
    float regroupDelay = 8;  // the same between waves, once soldiers have fought
    int raiders = 4;
  };
  struct PropKind {
    std::string kind;  // one of kPropKinds
    float force = 4;   // impulse per fragment
    bool unhittable = false;
  };
  struct ThemeProps {
    std::vector<int> kinds;  // indices into propKinds
    int count = 0;
  };

  static constexpr const char* kPropKinds[] = {"crate", "barrel", "fence", "rock", "tent"};
  // More than this many cars stop being "a few" and crowd the front of the formation.
  static constexpr int kMaxVehiclesPerDesign = 4;

  Vehicle vehicle;
  Base base;
  std::vector<PropKind> propKinds;
  std::vector<ThemeProps> themes;  // entry t is theme t; themes past the list have no props
  Vector2 fieldMin, fieldMax;      // the x/z rectangle props are scattered over

  // The patrol points of a car standing at `place`, with the board at `board`.
  std::vector<Vector3> PatrolPoints(Vector3 place, Vector3 board) const;

  // Reads `file`; the themes of `data` must already be loaded.
  static VehicleData Read(const std::string& file, const GameData& data);
};
