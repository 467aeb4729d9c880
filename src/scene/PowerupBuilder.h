#pragma once

class Camera;
class GameData;
class GameManager;
class Scene;
class Transform;

// The battle's power-ups in the game scene: the player gun on the camera with its crosshair,
// countdown, shots and impacts; the air stone with its marker, its shown path and its heavy
// impact; the mine markers on every level design's mine places, the mine and its blast; the
// rocket battery with its rockets and blasts. It wires the power-up buttons of the match
// interface to them and adds the mine and barrage buttons beside the others.
class PowerupBuilder {
 public:
  struct Wiring {
    GameManager* gameManager = nullptr;
    Camera* mainCamera = nullptr;
    Transform* hud = nullptr;  // the match interface
  };

  static void Build(Scene& scene, const GameData& data, const Wiring& wiring);
};
