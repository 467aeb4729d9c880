#pragma once

class Camera;
class CardManager;
class GameData;
class GameManager;
class GameObject;
class Scene;

// The match interface: the pause curtain, the top bar (level badge, coins, waves, enemies and
// the home, pause and speed buttons), the bottom panel with the hand and the battle and reroll
// buttons, the power-up buttons, the warnings, the level-1 tutorial hints, the developer's
// level chooser and the outcome panels, all wired to the match and board controllers.
class HudBuilder {
 public:
  struct Wiring {
    const GameData& data;
    GameManager& gameManager;
    CardManager& cardManager;
    // The board camera: the tutorial's pointing hands aim at cells as it shows them.
    const Camera& mainCamera;
    // The tutorial's highlight frames on the board, shown with its hints.
    GameObject* tutFrame1;
    GameObject* tutFrame2;
  };

  // The interface's screen canvas, hidden until a match starts.
  static GameObject& Build(Scene& scene, const Wiring& wiring);
};
