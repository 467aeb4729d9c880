#pragma once
#include "platform/core/Template.h"
#include "platform/math/Vector3.h"
#include "scene/BattleEffects.h"

class Camera;
class CardManager;
class GameManager;
class Scene;
class Transform;

// The launch and the army in the game scene: the battle's effect pools, the catapult with its
// aiming interface, the camera rig's views and the minimap, the waiting soldiers' models and
// the plain enemy, all wired into the match controller.
class ArmySceneBuilder {
 public:
  struct Wiring {
    GameManager* gameManager = nullptr;
    CardManager* cardManager = nullptr;
    Camera* mainCamera = nullptr;  // on the camera rig
    Transform* hud = nullptr;      // the match interface
    Vector3 boardViewPosition;     // where the rig looks at the board between waves
    Vector3 boardViewEuler;
  };

  // The battle's effect pools, for the other builders of the battlefield.
  static BattleEffects::Pools Build(Scene& scene, const Wiring& wiring);
};
