#pragma once

class FormationManager;
class GameData;
class GameManager;
class Scene;

// The enemy side of the battlefield: the formation object of every level design with its
// slots, the ring's manager with its gathering volume, and the place reserve enemies come on
// from, all handed to the match controller.
class FormationBuilder {
 public:
  // The ring's radius: room for twenty around the landing spot.
  static constexpr float kRingRadius = 8.0f;
  // Enemies this close to the first landing join the ring by themselves.
  static constexpr float kGatherRadius = 14.0f;

  static FormationManager& Build(Scene& scene, const GameData& data, GameManager& gameManager);
};
