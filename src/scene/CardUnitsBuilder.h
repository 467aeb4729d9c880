#pragma once
#include <memory>

#include "scene/UnitEffects.h"
#include "scene/UnitsData.h"

class CardController;
class Material;
class Scene;
class Transform;

// The standing units a placed card carries: two riflemen, rocketmen sharing one reach, a
// launcher with three homing rockets, an antitank gun, a flame unit. They stand on the card's
// top, belong to its CardController (their shots grow with its level) and share one sensor
// around the card; their pedestals take the card's level look when it merges. Which of them a
// card type carries is its unit kind's (UnitKinds).
class CardUnitsBuilder {
 public:
  struct Card {
    CardController* controller = nullptr;
    Transform* root = nullptr;  // the card's root: the sensor and the rounds hang here
    Transform* body = nullptr;  // the card's body: the units stand on it and pop with it
    int cardType = 0;
    float width = 0, depth = 0;  // of the footprint, world units
    float top = 0;               // height of the top face in the body's space
    std::shared_ptr<Material> levelLook;
  };

  // The figures stand at about half a soldier's size, so three fit on one cell.
  static constexpr float kUnitScale = 0.5f;

  // Where one card's units are built: the card, the designer values, its own entry of them
  // and the scene's shared hit pools.
  struct Site {
    Scene& scene;
    const Card& card;
    const UnitsData& units;
    const UnitsData::CardUnit& kind;
    UnitEffects::Pools pools;
  };

  // Does nothing for card types that carry no units.
  static void Build(Scene& scene, const Card& card, const UnitsData& units);

  // The units of each kind that carries some, for the unit kinds' table.
  static void Riflemen(const Site& s);
  static void Rocketmen(const Site& s);
  static void Launcher(const Site& s);
  static void Antitank(const Site& s);
  static void FlameUnit(const Site& s);
};
