#pragma once
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class DataReader;
class GameData;

// The designer values of the units that shoot (data/units.json): the rounds they fire, the
// homing rockets, the blast and what each card type carries on its card. The machine guns and
// flame throwers a level design places on the battlefield (Emplacement) are the design's own.
struct UnitsData {
  struct Round {
    float speed = 1;      // units per second
    float lookAhead = 2;  // how far ahead of itself it looks for what it strikes
    bool explosive = false;
    std::string sound;
    float volume = 1;
  };
  struct HomingRocket {
    float speed = 5, turnSpeed = 0, acceleration = 0, climbTime = 1, lookAhead = 2;
  };
  // What the placed card of one type carries.
  struct CardUnit {
    int type = 0;
    std::string unit;  // the name its unit kind gives them (UnitKind::CardUnits)
    int count = 1;
    float reloadTime = 4;
    float reach = 10;  // radius of the shared sensor around the card
    int rounds = 0;    // bullets (or rockets) of its pool
  };
  struct Emplacement {
    std::string kind;  // machineGun, flameThrower
    Vector2 at;        // x and z on the battlefield
    float damage = 0;
    float reach = 10;
  };

  Round rifle, rocket, shell, machineGun, arrow;
  int arrowCopies = 0;
  float arrowAimHeight = 0;
  HomingRocket homingRocket;
  float blastRadius = 3;
  int blastCopies = 0;
  std::vector<CardUnit> cardUnits;

  // The physics step at double speed: a round must look at least one such step ahead.
  static constexpr float kFastStep = 0.04f;
  // Enemies waiting in formation stay at least this far outside every reach, so no unit fires
  // while the player is still setting up the board.
  static constexpr float kFormationMargin = 1.5f;

  // Null when the card type carries no units.
  const CardUnit* ForType(int cardType) const;

  // Reads and checks the file against the already loaded cards, board and level designs.
  static UnitsData Read(const DataReader& r, const GameData& game);
};
