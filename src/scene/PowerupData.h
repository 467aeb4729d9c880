#pragma once
#include <string>
#include <vector>

#include "platform/math/Vector3.h"

// The designer values of the battle's power-ups, read from powerups.json: what each costs,
// which card type's upgraded damage it deals and its pace. Where a design's mines may go is the
// design's own (data/levels/).
struct PowerupData {
  struct Gun {
    int price = 30;
    int cardType = 3;
    float shootTime = 0.18f;
    int shots = 60;
    float shotSpeed = 90;
  };
  struct Stone {
    int price = 40;
    int cardType = 6;
    float speed = 1;
    Vector3 curveOffset{0, 2, 0};
    float impactRadius = 6;
  };
  struct Mines {
    int price = 20;
    int unlockLevel = 3;
    int cardType = 8;
    float blastRadius = 5;
  };
  struct Barrage {
    int unlockLevel = 6;
    float damage = 400;
    float shootTime = 0.35f;
    int rockets = 30;
    float rocketSpeed = 45;
    float blastRadius = 4.5f;
  };

  // The most mine places one design may have: the scene makes this many markers.
  static constexpr int kMaxMinePlaces = 8;

  Gun gun;
  Stone stone;
  Mines mines;
  Barrage barrage;

  // Reads and checks the file; `cardTypeCount` bounds the card types it names. Throws
  // DataError.
  static PowerupData Read(const std::string& file, int cardTypeCount);
};
