#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/core/Transform.h"

class GameManager;
class MinePlaceFinder;

// The mine power-up: the button takes the price and shows markers on the level's mine places;
// tapping a marker lays a mine there and hides them all.
class MinePowerup : public Component {
 public:
  static constexpr float kMarkerLift = 0.5f;
  static constexpr float kTapDistance = 500;

  int price = 20;
  std::vector<Ref<Transform>> mineParticles;
  std::vector<Ref<Transform>> places;
  std::vector<Ref<MinePlaceFinder>> placeFinder;
  Template mine;
  bool placesAreSet = false;
  Ref<GameManager> gameManager;
  uint32_t layer = 0;

  void Update() override;

  void MinePowerupBtn();
  void DeactiveMineParticles();
  // The markers shown for the level's places.
  int shownMarkers() const;
};
