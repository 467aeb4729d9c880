#include "scene/FormationBuilder.h"

#include <string>

#include "enemies/FormationManager.h"
#include "match/GameManager.h"
#include "match/StoredValues.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"
#include "scene/GameData.h"
#include "scene/Layers.h"

FormationManager& FormationBuilder::Build(Scene& scene, const GameData& data, GameManager& gm) {
  // Slot k of a design stands where the data puts it, facing the player; the data has already
  // put the slots in the order that hands each its kind. A scene plays one design, the one of
  // the stored level, and every other level is played in a scene loaded anew: only that
  // design's slots are laid out. The data allows 200 designs of up to 2,000 slots each, and
  // an object for each of them would cost hundreds of megabytes for one match.
  const int designs = static_cast<int>(data.levels.size());
  const size_t played =
      static_cast<size_t>(GameManager::ShadowLevelFor(StoredValues::Level(), designs) - 1);
  GameObject& formations = scene.CreateObject("Formations");
  for (size_t i = 0; i < data.levels.size(); ++i) {
    const GameData::LevelDesign& l = data.levels[i];
    GameObject& f =
        scene.CreateObject("Formation " + std::to_string(i + 1), &formations.transform());
    for (size_t k = 0; i == played && k < l.formationSlots.size(); ++k) {
      GameObject& slot = scene.CreateObject("Slot " + std::to_string(k + 1), &f.transform());
      slot.transform().SetPosition(l.formationSlots[k]);
      slot.transform().SetEulerAngles({0, 180, 0});
    }
    f.SetActive(false);
    gm.formations.push_back(&f);
    gm.enemiesneedInLevel.push_back(l.enemiesNeeded);
  }

  // Reserve enemies march in from behind the lines.
  GameObject& reserve = scene.CreateObject("NewEnemyPlace");
  reserve.transform().SetPosition(data.newEnemyPlace);
  reserve.transform().SetEulerAngles({0, 180, 0});
  gm.newEnemyPlace = &reserve;

  GameObject& ring = scene.CreateObject("FormationManager");
  ring.SetLayer(Layers::kFormation);
  SphereCollider& volume = ring.AddComponent<SphereCollider>();
  volume.isTrigger = true;
  volume.radius = kGatherRadius;
  // On only for the moment a ring is gathered.
  volume.SetEnabled(false);
  FormationManager& manager = ring.AddComponent<FormationManager>();
  manager.radius = kRingRadius;
  manager.gameManager = &gm;
  manager.thisCollider = &volume;
  gm.formationManager = &manager;
  return manager;
}
