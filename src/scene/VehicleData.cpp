#include "scene/VehicleData.h"

#include <string>

#include "scene/DataReader.h"
#include "scene/GameData.h"

namespace {

constexpr float kBig = 1e5f;
void ReadVehicle(const DataReader& r, VehicleData::Vehicle& v) {
  r.Keys({"health",       "coins",        "bulletDamage",
          "speed",        "turnSpeed",    "stoppingDistance",
          "closeRange",   "fireRange",    "loseRange",
          "sensorRadius", "force",        "torqueForce",
          "bulletSpeed",  "bulletCount",  "aimOffset",
          "rayDis1",      "rayDis2",      "avoidingSpeed",
          "addingAngle1", "addingAngle2", "blastDamage",
          "blastRadius",  "patrolPoints", "patrolRadius"});
  v.health = r["health"].Float(1, kBig);
  v.coins = r["coins"].Int(0, 10000);
  v.bulletDamage = r["bulletDamage"].Float(0, kBig);
  // A car faster than two units a step jumps past the soldiers it hunts.
  v.speed = r["speed"].Float(0.01f, 2);
  v.turnSpeed = r["turnSpeed"].Float(0.1f, 50);
  v.stoppingDistance = r["stoppingDistance"].Float(0, 60);
  v.closeRange = r["closeRange"].Float(1, 200);
  v.fireRange = r["fireRange"].Float(1, 200);
  v.loseRange = r["loseRange"].Float(1, 200);
  // The bands follow one another outwards, or a car would drop a target it is circling.
  if (v.fireRange < v.closeRange) r["fireRange"].Fail("must not be below closeRange");
  if (v.loseRange < v.fireRange) r["loseRange"].Fail("must not be below fireRange");
  v.sensorRadius = r["sensorRadius"].Float(1, 60);
  // A soldier seen but already out of reach would be dropped at once, over and over.
  if (v.sensorRadius > v.loseRange)
    r["sensorRadius"].Fail("the car would see soldiers beyond loseRange");
  v.force = r["force"].Float(0, kBig);
  v.torqueForce = r["torqueForce"].Float(0, kBig);
  v.bulletSpeed = r["bulletSpeed"].Float(1, 1000);
  v.bulletCount = r["bulletCount"].Int(1, 500);
  v.aimOffset = r["aimOffset"].Float(-5, 10);
  v.rayDis1 = r["rayDis1"].Float(0, 100);
  v.rayDis2 = r["rayDis2"].Float(0, 100);
  v.avoidingSpeed = r["avoidingSpeed"].Float(0, 100);
  v.addingAngle1 = r["addingAngle1"].Float(-180, 180);
  v.addingAngle2 = r["addingAngle2"].Float(-180, 180);
  v.blastDamage = r["blastDamage"].Float(0, kBig);
  v.blastRadius = r["blastRadius"].Float(0.5f, 30);
  v.patrolPoints = r["patrolPoints"].Int(0, 8);
  v.patrolRadius = r["patrolRadius"].Float(0, 100);
  // A patrol point counts as reached 20 units off: closer together than twice that, the car
  // would stand between its points turning on the spot; and it only ever reaches a point when
  // it stops short of it by less than that.
  if (v.patrolPoints == 1) r["patrolPoints"].Fail("a patrol needs 0 or at least 2 points");
  if (v.patrolPoints >= 2) {
    const float pi = 3.14159265f;
    const float apart = 2 * v.patrolRadius * Mathf::Sin(pi / static_cast<float>(v.patrolPoints));
    if (apart <= 40) r["patrolRadius"].Fail("patrol points stand 40 or less apart");
    if (v.stoppingDistance >= 20)
      r["stoppingDistance"].Fail("a patrolling car must stop short by less than 20");
  }
  // A bullet moving further than its look-ahead in one step could pass through a soldier.
  if (v.bulletSpeed * 0.02f > 4.0f)
    r["bulletSpeed"].Fail("a bullet this fast skips over soldiers (at most 200)");
}

void ReadProps(const DataReader& r, const GameData& data, VehicleData& out) {
  r.Keys({"kinds", "field", "themes"});
  DataReader kinds = r["kinds"];
  const size_t kn = kinds.Size(1, 16);
  for (size_t i = 0; i < kn; ++i) {
    DataReader k = kinds.At(i);
    k.Keys({"kind", "force", "unhittable"});
    VehicleData::PropKind pk;
    pk.kind = k["kind"].String();
    bool known = false;
    for (const char* name : VehicleData::kPropKinds) known = known || pk.kind == name;
    if (!known)
      k["kind"].Fail("unknown prop kind \"" + pk.kind + "\" (crate, barrel, fence, rock, tent)");
    // Unique names keep the theme lookup below unambiguous, since that loop would otherwise settle
    // on the last match.
    for (const auto& other : out.propKinds)
      if (other.kind == pk.kind) k["kind"].Fail("prop kind \"" + pk.kind + "\" is listed twice");
    pk.force = k["force"].Float(0, 1000);
    // An absent key counts as false.
    pk.unhittable = k.Has("unhittable") && k["unhittable"].Bool();
    out.propKinds.push_back(pk);
  }
  DataReader field = r["field"];
  field.Keys({"min", "max"});
  out.fieldMin = field["min"].Vec2();
  out.fieldMax = field["max"].Vec2();
  // The y of these vectors is world z. Equal edges are refused too, so the field has some area.
  if (out.fieldMin.x >= out.fieldMax.x || out.fieldMin.y >= out.fieldMax.y)
    field.Fail("\"min\" must lie below \"max\" in x and z");
  DataReader themes = r["themes"];
  const size_t tn = themes.Size(0, data.themes.size());
  for (size_t i = 0; i < tn; ++i) {
    DataReader t = themes.At(i);
    t.Keys({"kinds", "count"});
    VehicleData::ThemeProps tp;
    DataReader list = t["kinds"];
    const size_t ln = list.Size(1, 16);
    for (size_t k = 0; k < ln; ++k) {
      const std::string name = list.At(k).String();
      int found = -1;
      // Resolves the name to its position in propKinds: with crate and rock listed in that order,
      // "rock" becomes 1. A result of -1 means the name was not listed.
      for (size_t p = 0; p < out.propKinds.size(); ++p)
        if (out.propKinds[p].kind == name) found = static_cast<int>(p);
      if (found < 0) list.At(k).Fail("no prop kind \"" + name + "\" in /props/kinds");
      tp.kinds.push_back(found);
    }
    tp.count = t["count"].Int(0, 60);
    out.themes.push_back(tp);
  }
}

}  // namespace

std::vector<Vector3> VehicleData::PatrolPoints(Vector3 place, Vector3 board) const {
  std::vector<Vector3> points;
  const int n = vehicle.patrolPoints;
  if (n < 2) return points;
  Vector3 away(place.x - board.x, 0, place.z - board.z);
  away = away.magnitude() > 1e-3f ? away.normalized() : Vector3(0, 0, 1);
  const Vector3 side(away.z, 0, -away.x);
  const float r = vehicle.patrolRadius;
  // The circle touches the car's place at its side nearest the board, so no point of it is
  // nearer the board than the place; the first point is the far side.
  const Vector3 centre = place + away * r;
  for (int k = 0; k < n; ++k) {
    const float a = 2 * 3.14159265f * static_cast<float>(k) / static_cast<float>(n);
    points.push_back(centre + away * (r * Mathf::Cos(a)) + side * (r * Mathf::Sin(a)));
  }
  return points;
}

VehicleData VehicleData::Read(const std::string& file, const GameData& data) {
  const nlohmann::json j = DataReader::ParseFile(file);
  DataReader r(file, j);
  r.Keys({"vehicle", "base", "props"});
  VehicleData v;
  ReadVehicle(r["vehicle"], v.vehicle);
  DataReader base = r["base"];
  base.Keys({"health", "siegeDelay", "regroupDelay", "raiders"});
  v.base.health = base["health"].Float(1, kBig);
  v.base.siegeDelay = base["siegeDelay"].Float(1, 600);
  v.base.regroupDelay = base["regroupDelay"].Float(1, 600);
  v.base.raiders = base["raiders"].Int(0, 50);
  ReadProps(r["props"], data, v);
  return v;
}
