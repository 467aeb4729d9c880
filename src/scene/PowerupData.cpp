/*
 * Turns the power-up JSON file into a PowerupData, one section per power-up, passing the allowed
 * range along with nearly every number so that the scene builder can use the values as they come.
 */
#include "scene/PowerupData.h"

#include "scene/DataReader.h"

PowerupData PowerupData::Read(const std::string& file, int cardTypeCount) {
  const nlohmann::json j = DataReader::ParseFile(file);
  const DataReader r(file, j);
  // Each Keys list matches the reads below it, so a new setting needs its name there too.
  r.Keys({"gun", "stone", "mines", "barrage"});
  PowerupData d;

  const DataReader g = r["gun"];
  g.Keys({"price", "cardType", "shootTime", "shots", "shotSpeed"});
  d.gun.price = g["price"].Int(0, 100000);
  d.gun.cardType = g["cardType"].Int(1, cardTypeCount);
  d.gun.shootTime = g["shootTime"].Float(0.02f, 5);
  d.gun.shots = g["shots"].Int(1, 500);
  // Also sets how far a shot looks ahead: speed * 0.03, so 90 gives 2.7 units.
  d.gun.shotSpeed = g["shotSpeed"].Float(1, 1000);

  const DataReader s = r["stone"];
  s.Keys({"price", "cardType", "speed", "curveOffset", "impactRadius"});
  d.stone.price = s["price"].Int(0, 100000);
  d.stone.cardType = s["cardType"].Int(1, cardTypeCount);
  d.stone.speed = s["speed"].Float(0.05f, 20);
  d.stone.curveOffset = s["curveOffset"].Vec3();
  // Sizes both the blast and its ground marker: 6 draws a disc 12 across.
  d.stone.impactRadius = s["impactRadius"].Float(0.5f, 50);

  const DataReader m = r["mines"];
  m.Keys({"price", "unlockLevel", "cardType", "blastRadius"});
  d.mines.price = m["price"].Int(0, 100000);
  d.mines.unlockLevel = m["unlockLevel"].Int(1, 1000);
  d.mines.cardType = m["cardType"].Int(1, cardTypeCount);
  d.mines.blastRadius = m["blastRadius"].Float(0.5f, 50);

  // No price or cardType here: the barrage's button reads "FREE" and its damage is given directly.
  const DataReader b = r["barrage"];
  b.Keys({"unlockLevel", "damage", "shootTime", "rockets", "rocketSpeed", "blastRadius"});
  d.barrage.unlockLevel = b["unlockLevel"].Int(1, 1000);
  d.barrage.damage = b["damage"].Float(0, 1000000);
  d.barrage.shootTime = b["shootTime"].Float(0.02f, 5);
  d.barrage.rockets = b["rockets"].Int(1, 500);
  d.barrage.rocketSpeed = b["rocketSpeed"].Float(1, 1000);
  d.barrage.blastRadius = b["blastRadius"].Float(0.5f, 50);
  return d;
}
