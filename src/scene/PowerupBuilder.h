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

  // The power-ups' objects, built under `t`; the buttons' pictures are rendered from them.
  // The player's gun, its barrel along +z with the muzzle at (0, kMuzzleY, kMuzzleZ).
  static void GunModel(Scene& scene, Transform& t);
  static constexpr float kMuzzleZ = 1.12f, kMuzzleY = 0.05f;
  // The air stone's boulder, about two units across.
  static void StoneModel(Scene& scene, Transform& t);
  // A mine, its case resting half a unit below its origin.
  static void MineModel(Scene& scene, Transform& t);
  // A barrage rocket, its nose along +z.
  static void RocketModel(Scene& scene, Transform& t);
};
