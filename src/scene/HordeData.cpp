#include "scene/HordeData.h"

#include "match/StoredValues.h"
#include "scene/DataReader.h"

HordeRules HordeData::Read(const std::string& file) {
  const nlohmann::json j = DataReader::ParseFile(file);
  DataReader r(file, j);
  r.Keys({"unlockLevel", "launches", "coins", "waveCoins", "firstEnemies", "enemiesPerWave",
          "mostEnemies", "onField", "rowLength", "spacing", "healthPerWave", "enemyHealth",
          "killCoins", "squad", "battleView", "carsEvery", "gemsPerNewWave"});
  HordeRules h;
  // Level 1 is the tutorial, which never shows the menu.
  h.unlockLevel = r["unlockLevel"].Int(2, StoredValues::kHighestLevel);
  h.launches = r["launches"].Int(1, 20);
  h.coins = r["coins"].Int(0, 100000);
  h.waveCoins = r["waveCoins"].Int(0, 100000);
  // The engine is measured with a few thousand enemies; past that a wave would not play.
  h.firstEnemies = r["firstEnemies"].Int(1, 5000);
  h.enemiesPerWave = r["enemiesPerWave"].Int(0, 5000);
  h.mostEnemies = r["mostEnemies"].Int(1, 5000);
  if (h.mostEnemies < h.firstEnemies)
    r["mostEnemies"].Fail("fewer than firstEnemies (" + std::to_string(h.firstEnemies) + ")");
  h.onField = r["onField"].Int(1, 5000);
  h.rowLength = r["rowLength"].Int(1, 200);
  h.spacing = r["spacing"].Float(1.0f, 10.0f);
  h.healthPerWave = r["healthPerWave"].Float(0.0f, 1.0f);
  h.enemyHealth = r["enemyHealth"].Float(0.05f, 10.0f);
  h.killCoins = r["killCoins"].Float(0.0f, 10.0f);
  // A full board of 25 weapons flies with 25 squads: past 12 a launch would outgrow the field.
  h.squad = r["squad"].Int(1, 12);
  h.battleView = r["battleView"].Float(0.5f, 4.0f);
  h.carsEvery = r["carsEvery"].Int(1, 1000);
  h.gemsPerNewWave = r["gemsPerNewWave"].Int(0, 1000);
  return h;
}
