#pragma once
#include "scene/UnitsData.h"

class BulletManagerSoldier;
class Enabler;
class GameObject;
class Scene;
class Transform;

// What the shooting units fire and what their hits look like: tracer rounds, rocket rounds with
// smoke, shells, machine-gun tracers, arrows, homing rockets, and the two hit pools every unit
// shares (sparks where a round strikes, blasts that deal an explosive round's damage).
class UnitEffects {
 public:
  enum class Kind { Rifle, Rocket, Shell, MachineGun, Arrow };

  struct Pools {
    Enabler* sparks = nullptr;
    Enabler* blasts = nullptr;
  };

  static constexpr int kSparkCopies = 40;
  // How long a blast shows; its damage window is far shorter.
  static constexpr float kBlastLife = 1.2f;

  // The shared pools, and the archers' arrows in `arrows` (filled here).
  static Pools Build(Scene& scene, const UnitsData& units, BulletManagerSoldier* arrows);
  // The shared pools of a scene built with Build; empty when there are none.
  static Pools Find(Scene& scene);

  static const UnitsData::Round& RoundOf(const UnitsData& units, Kind kind);
  // One inactive round of `kind` under `parent`, striking enemies only.
  static GameObject& Round(Scene& scene, Transform* parent, const UnitsData& units, Kind kind,
                           const Pools& pools);
  // One inactive homing rocket sitting on `mount`, bursting through the blasts.
  static GameObject& HomingRocket(Scene& scene, Transform& mount, const UnitsData& units,
                                  const Pools& pools);
};
