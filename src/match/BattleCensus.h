#pragma once

class GameManager;

// Who is fighting on the field this frame: the enemies and soldiers standing, those with a
// foe to fight, and those close enough to strike it; the units on the placed cards and those
// shooting. What the horde's report and its benchmark say of a battle's size. Reading it walks
// every unit once and allocates nothing.
struct BattleCensus {
  int enemies = 0;  // alive on the field, cars included
  int enemiesEngaged = 0;
  int enemiesInReach = 0;
  int soldiers = 0;  // landed and alive
  int soldiersEngaged = 0;
  int soldiersInReach = 0;
  int cardUnits = 0;  // on the placed cards
  int cardUnitsEngaged = 0;

  // The player's side on the field: thrown soldiers and the units of the cards.
  int PlayerSide() const { return soldiers + cardUnits; }
  // Units at a foe: enemies and soldiers within reach of theirs, card units shooting.
  int Fighting() const { return enemiesInReach + soldiersInReach + cardUnitsEngaged; }

  static BattleCensus Take(const GameManager& gm);
};
