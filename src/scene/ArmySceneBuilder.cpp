/*
 * Assembles the launch side of the battlefield in order of dependency and stores the results in
 * the match controller. The effect pools come first because the soldiers and the plain enemy are
 * wired to them. The catapult comes next because its parts feed the camera rig, and its bucket the
 * soldiers as well. The rig and minimap follow, then the soldiers and, if needed, the enemy.
 */
#include "scene/ArmySceneBuilder.h"

#include <string_view>

#include "army/BulletManagerSoldier.h"
#include "board/CardManager.h"
#include "effects/DamageEnabler.h"
#include "effects/Enabler.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "scene/BattleEffects.h"
#include "scene/CameraRigBuilder.h"
#include "scene/CatapultBuilder.h"
#include "scene/EnemyDummy.h"
#include "scene/SoldierTemplates.h"

namespace {

// A root object by name, awake or not (the scene is still being built).
Transform* FindRoot(Scene& scene, std::string_view name) {
  // Children with the same name are passed over, and null comes back when no root matches.
  for (Transform* t : scene.FindObjectsOfType<Transform>(true))
    if (!t->parent() && t->gameObject().name() == name) return t;
  return nullptr;
}

}  // namespace

BattleEffects::Pools ArmySceneBuilder::Build(Scene& scene, const Wiring& w) {
  // The controller, the interface and the camera are dereferenced without a check, so the caller
  // must set all three.
  GameManager& gm = *w.gameManager;
  // Everything is created before EndConstruction below; an early return added between the two
  // would leave construction open.
  scene.BeginConstruction();
  const BattleEffects::Pools pools = BattleEffects::Build(scene);
  gm.dirtLandEffect = pools.dirtLand;

  const CatapultBuilder::Built catapult = CatapultBuilder::Build(scene, gm, *w.hud);

  CameraRigBuilder::Parts rig;
  rig.mainCamera = w.mainCamera;
  rig.startPoses = FindRoot(scene, "CameraStates");
  rig.boardPosition = w.boardViewPosition;
  rig.boardEuler = w.boardViewEuler;
  rig.catapult = catapult.controller;
  rig.bucket = catapult.bucket;
  rig.ball = catapult.ball;
  CameraRigBuilder::Build(scene, gm, rig);
  // The minimap centres on what the match camera looks at, some way ahead of the rig.
  GameObject& lookPoint = scene.CreateObject("MinimapTarget", w.mainCamera->transform().parent());
  // As a child of the camera's parent, the point keeps this distance ahead while the rig moves and
  // turns.
  lookPoint.transform().SetLocalPosition({0, 0, CameraRigBuilder::kMinimapLookAhead});
  CameraRigBuilder::BuildMinimap(scene, lookPoint.transform(), w.hud);

  SoldierTemplates::Wiring soldiers;
  soldiers.gameManager = &gm;
  soldiers.cardManager = w.cardManager;
  soldiers.gameCamera = w.mainCamera;
  soldiers.spoonParent = catapult.bucket;
  soldiers.bucketTop = catapult.bucketTop;
  soldiers.landEffects = pools.landDust;
  soldiers.appearWeaponEnabler = pools.weaponAppear;
  soldiers.dodgeEnabler = pools.dodgeMarks;
  soldiers.bulletManagerSoldier = pools.arrows;
  // This replaces the whole soldier list, while the enemy list below is only filled when empty, so
  // enemies registered earlier are kept.
  gm.allFreeSoldiers = SoldierTemplates::Models(soldiers);

  // The plain enemy holds the battlefield until the enemy templates take its place.
  if (gm.allEnemies.empty()) {
    EnemyDummy::Wiring dummy;
    dummy.gameCamera = w.mainCamera;
    dummy.bloodEnabler = pools.blood;
    dummy.damageEnabler = pools.damageNumbers;
    gm.allEnemies.push_back(EnemyDummy::Recipe(dummy));
  }
  scene.EndConstruction();
  return pools;
}
