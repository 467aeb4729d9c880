#pragma once
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "scene/VehicleData.h"

class BulletManagerEnemy;
class Camera;
class DamageEnabler;
class Enabler;
class GameData;
class GameManager;
class GameObject;
class PlayerBase;
class Scene;
class ScreamManager;
class VehicleSquad;

// The armoured car and what the battlefield keeps around it: a red four-wheeled car with a
// turning gun turret, its tracer bullets and hit sparks, the player's base, and the squad that
// puts each level design's cars and base in place when the match sets the level up.
class VehicleTemplates {
 public:
  struct Wiring {
    Ref<Camera> gameCamera;
    Ref<Enabler> sparks;  // hits on the car and bullet impacts
    Ref<DamageEnabler> damageEnabler;
    Ref<BulletManagerEnemy> bullets;
  };

  // The car's body before the model is shrunk to kModelScale; origin one unit above the
  // ground like a foot soldier's.
  static constexpr float kModelScale = 0.72f;
  static constexpr float kBodyWidth = 4.2f;
  static constexpr float kBodyHeight = 2.6f;
  static constexpr float kBodyLength = 7.0f;
  static constexpr float kMass = 30.0f;
  static constexpr int kSparkCopies = 24;
  static constexpr int kShoutCopies = 3;

  static GameObject& BuildVehicle(Scene& scene, const VehicleData::Vehicle& values,
                                  const Wiring& wiring);
  static Template Recipe(const VehicleData::Vehicle& values, const Wiring& wiring);
  // A pool of `count` tracer bullets, inactive, owned by the scene.
  static BulletManagerEnemy& BuildBulletPool(Scene& scene, const VehicleData::Vehicle& values,
                                             int count, Ref<Enabler> hitEnabler);
  static Enabler& BuildSparks(Scene& scene, int count);
  // War cries the enemy gives when it charges: `count` of them, shown in turn where the shout
  // manager stands.
  static ScreamManager& BuildShouts(Scene& scene, int count);
  static PlayerBase& BuildBase(Scene& scene, const VehicleData::Base& values,
                               Ref<Camera> gameCamera);

  // Everything of vehicles.json in the game scene: the squad (handed to the match controller),
  // the pools, the base with its siege and warning, the war cries and the breakable props of
  // every theme's environment.
  static VehicleSquad& BuildBattlefield(Scene& scene, const GameData& data,
                                        GameManager& gameManager, Ref<Camera> gameCamera,
                                        Ref<DamageEnabler> damageNumbers);
};
