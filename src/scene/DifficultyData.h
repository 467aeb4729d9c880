#pragma once
#include <string>
#include <vector>

// How hard each level design is on top of its formation, read from data/difficulty.json: one
// entry per level design, in design order. The enemies' health grows along the campaign faster
// than the upgrades and skills the player buys, and a kill pays less, so later designs ask for
// more waves and more tries instead of making the player ever richer.
struct DifficultyData {
  // Multiplies the health of every enemy (foot soldiers and vehicles) of the design.
  std::vector<float> enemyHealth;
  // Multiplies the coins a kill pays in the design.
  std::vector<float> killCoins;
  // Multiplies the damage of an enemy foot soldier's strike in the design: a stronger enemy
  // wins its fights sooner instead of only lasting longer, so a hard level still plays quickly.
  std::vector<float> enemyDamage;

  // Reads and checks the file; `designs` is the number of level designs of levels.json. Throws
  // DataError naming the file, the place and the problem.
  static DifficultyData Read(const std::string& file, int designs);
};
