#pragma once
#include "scene/BattleEffects.h"

class GameData;
class GameManager;
class Scene;

// The shooting side of the battlefield: the hit pools and rounds the units share, the archers'
// arrows, and the machine-gun and flame-thrower emplacements each level design places.
class UnitSceneBuilder {
 public:
  static constexpr int kMachineGunRounds = 14;

  static void Build(Scene& scene, const GameData& data, GameManager& gm,
                    const BattleEffects::Pools& pools);
};
