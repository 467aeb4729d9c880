#include "scene/GameData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
#include "scene/DataError.h"
#include "scene/DataReader.h"

namespace {

constexpr float kBig = 1e5f;

std::string Join(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// ----------------------------------------------------------------- cards.json

void ReadUnitTypes(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, 16);
  for (size_t i = 0; i < n; ++i) {
    DataReader u = r.At(i);
    u.Keys({"type", "name", "basePrice", "damage", "upgradeAmount", "color", "icon"});
    GameData::UnitType t;
    // Per-type lists are read at type - 1 everywhere, so the list must be in type order.
    t.type = u["type"].Int(static_cast<int>(i) + 1, static_cast<int>(i) + 1);
    t.name = u["name"].String();
    t.basePrice = u["basePrice"].Int(0, 100000);
    t.damage = u["damage"].Float(0, kBig);
    t.upgradeAmount = u["upgradeAmount"].Float(0, kBig);
    t.color = u["color"].ColorValue();
    t.icon = u["icon"].String();
    d.unitTypes.push_back(t);
  }
}

void ReadLevelMaterials(const DataReader& r, GameData& d) {
  // Level 1 is the card's own look; a merge needs at least one further level to show.
  const size_t n = r.Size(2, 16);
  for (size_t i = 0; i < n; ++i) {
    DataReader m = r.At(i);
    m.Keys({"level", "name", "color", "emissive", "smoothness"});
    GameData::LevelMaterial lm;
    lm.level = m["level"].Int(static_cast<int>(i) + 1, static_cast<int>(i) + 1);
    lm.name = m["name"].String();
    lm.color = m["color"].ColorValue();
    lm.emissive = m.Has("emissive") ? m["emissive"].ColorValue() : Color::black();
    lm.smoothness = m.Float("smoothness", 0.3f, 0, 1);
    d.levelMaterials.push_back(lm);
  }
}

void ReadFootprints(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, 32);
  for (size_t i = 0; i < n; ++i) {
    DataReader f = r.At(i);
    f.Keys({"shapeType", "name", "cells"});
    GameData::Footprint fp;
    fp.shapeType = f["shapeType"].Int(1, 1000);
    for (const auto& other : d.footprints)
      if (other.shapeType == fp.shapeType)
        f["shapeType"].Fail("shape type " + std::to_string(fp.shapeType) + " is used twice");
    fp.name = f["name"].String();
    DataReader cells = f["cells"];
    const size_t count = cells.Size(1, 25);
    int minC = 99, maxC = -99, minR = 99, maxR = -99;
    bool hasAnchor = false;
    std::vector<std::pair<int, int>> seen;
    for (size_t k = 0; k < count; ++k) {
      DataReader c = cells.At(k);
      if (c.Size() != 2) c.Fail("expected a cell [column offset, row offset]");
      const int dc = c.At(0).Int(-4, 4), dr = c.At(1).Int(-4, 4);
      for (auto& s : seen)
        if (s.first == dc && s.second == dr) c.Fail("the cell is listed twice");
      seen.push_back({dc, dr});
      hasAnchor = hasAnchor || (dc == 0 && dr == 0);
      minC = std::min(minC, dc), maxC = std::max(maxC, dc);
      minR = std::min(minR, dr), maxR = std::max(maxR, dr);
    }
    // The card stands on the centre of one of its own cells.
    if (!hasAnchor) cells.Fail("the anchor cell [0, 0] is missing");
    fp.columns = maxC - minC + 1;
    fp.rows = maxR - minR + 1;
    fp.minColumn = minC;
    fp.minRow = minR;
    // One box volume must overlap exactly the listed cells.
    if (fp.columns * fp.rows != static_cast<int>(count))
      cells.Fail("the cells must fill a rectangle (one box covers them)");
    d.footprints.push_back(fp);
  }
}

void ReadDesigns(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, GameData::kMaxNumberOfCards);
  for (size_t i = 0; i < n; ++i) {
    DataReader x = r.At(i);
    x.Keys({"name", "type", "shapeType"});
    GameData::CardDesign cd;
    cd.name = x["name"].String();
    cd.cardType = x["type"].Int(1, static_cast<int>(d.unitTypes.size()));
    cd.shapeType = x["shapeType"].Int(1, 1000);
    cd.footprint = -1;
    for (size_t f = 0; f < d.footprints.size(); ++f)
      if (d.footprints[f].shapeType == cd.shapeType) cd.footprint = static_cast<int>(f);
    if (cd.footprint < 0)
      x["shapeType"].Fail("no footprint has shape type " + std::to_string(cd.shapeType));
    cd.neededCells = d.footprints[cd.footprint].cellCount();
    d.designs.push_back(cd);
  }
}

void ReadCardLists(const DataReader& r, GameData& d) {
  r.Size(GameData::kCardListCount, GameData::kCardListCount);
  for (size_t l = 0; l < GameData::kCardListCount; ++l) {
    DataReader list = r.At(l);
    // The tutorial deals entries 0 to 4 of the first list.
    const size_t n = list.Size(l == 0 ? 5 : 3, 64);
    for (size_t i = 0; i < n; ++i)
      d.cardLists[l].push_back(list.At(i).Int(0, static_cast<int>(d.designs.size()) - 1));
  }
  // The tutorial places the first design on cells 13 and 14 and the second on 12 and 17.
  const auto& fp0 = d.FootprintOf(d.designs[d.cardLists[0][0]]);
  if (fp0.columns != 2 || fp0.rows != 1)
    r.At(0).At(0).Fail("the first card of the first list must cover two cells side by side");
  const auto& fp1 = d.FootprintOf(d.designs[d.cardLists[0][1]]);
  if (fp1.columns != 1 || fp1.rows != 2)
    r.At(0).At(1).Fail(
        "the second card of the first list must cover two cells one above the other");
}

void ReadCardsCount(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, 1000);
  for (size_t i = 0; i < n; ++i) {
    const int level = static_cast<int>(i) + 1;
    DataReader e = r.At(i);
    // Levels 1 to 4 deal from the first list; later levels from any of the five.
    size_t limit = d.cardLists[0].size();
    if (level > 4)
      for (const auto& list : d.cardLists) limit = std::min(limit, list.size());
    // A normal hand shows three entries of the pool.
    const int minimum = level == 1 ? 0 : 3;
    d.cardsCountInLevel.push_back(e.Int(minimum, static_cast<int>(limit)));
  }
}

// ----------------------------------------------------------------- levels.json

GameData::CameraPose ReadPose(const DataReader& r) {
  r.Keys({"position", "rotation"});
  return {r["position"].Vec3(), r["rotation"].Vec3()};
}

void ReadThemes(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, 32);
  for (size_t i = 0; i < n; ++i) {
    DataReader t = r.At(i);
    t.Keys({"name", "ground", "groundAccent", "skyTop", "skyHorizon", "skyBottom", "fog",
            "fogDensity", "sun", "props", "propCount"});
    GameData::Theme th;
    th.name = t["name"].String();
    th.ground = t["ground"].ColorValue();
    th.groundAccent = t["groundAccent"].ColorValue();
    th.skyTop = t["skyTop"].ColorValue();
    th.skyHorizon = t["skyHorizon"].ColorValue();
    th.skyBottom = t["skyBottom"].ColorValue();
    th.fog = t["fog"].ColorValue();
    th.fogDensity = t["fogDensity"].Float(0, 1);
    th.sun = t["sun"].ColorValue();
    DataReader props = t["props"];
    const size_t pn = props.Size(0, 16);
    static const char* kKnownProps[] = {"tree", "pine",   "rock", "fence", "crate",
                                        "tent", "cactus", "bush", "stump", "snowman"};
    for (size_t k = 0; k < pn; ++k) {
      std::string p = props.At(k).String();
      bool known = false;
      for (const char* kp : kKnownProps) known = known || p == kp;
      if (!known) props.At(k).Fail("unknown prop \"" + p + "\"");
      th.props.push_back(p);
    }
    th.propCount = t["propCount"].Int(0, 400);
    d.themes.push_back(th);
  }
}

// One block of a formation, laid out around its "at" point. Rows go away from the player
// (+z); every shape is centred on x.
void ExpandGroup(const DataReader& g, Vector3 origin, std::vector<Vector3>& out) {
  g.Keys({"shape", "count", "rows", "columns", "spacing", "radius", "arc", "at"});
  const std::string shape = g["shape"].String();
  const Vector2 at = g.Has("at") ? g["at"].Vec2() : Vector2{};
  const float spacing = g.Float("spacing", 3.0f, 1.0f, 20.0f);
  const Vector3 base = origin + Vector3(at.x, 0, at.y);
  auto add = [&](float x, float z) { out.push_back(base + Vector3(x, 0, z)); };
  if (shape == "line") {
    const int count = g["count"].Int(1, 60);
    for (int i = 0; i < count; ++i) add((i - (count - 1) * 0.5f) * spacing, 0);
  } else if (shape == "block" || shape == "column") {
    const int rows = g["rows"].Int(1, 20), columns = g["columns"].Int(1, 20);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) add((c - (columns - 1) * 0.5f) * spacing, r * spacing);
  } else if (shape == "wedge") {
    // The tip points at the player; each row further back is one wider.
    const int rows = g["rows"].Int(1, 12);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c <= r; ++c) add((c - r * 0.5f) * spacing, r * spacing);
  } else if (shape == "crescent") {
    // Horns toward the player, the middle furthest back.
    const int count = g["count"].Int(2, 60);
    const float radius = g["radius"].Float(2, 100);
    const float arc = g["arc"].Float(10, 300) * Mathf::kDeg2Rad;
    for (int i = 0; i < count; ++i) {
      const float a = -arc * 0.5f + arc * i / (count - 1);
      add(radius * std::sin(a), radius * (std::cos(a) - std::cos(arc * 0.5f)));
    }
  } else {
    g["shape"].Fail("unknown shape \"" + shape + "\" (line, block, column, wedge, crescent)");
  }
}

// The first pair of slots (by the first index, then the second) nearer than `gap` on the
// ground, or {0, 0} when none is. Slots are put in cells `gap` wide, so each is compared with
// the few in its own and the neighbouring cells: a design of 2,000 slots costs thousands of
// comparisons instead of two million.
std::pair<size_t, size_t> FirstCrowdedPair(const std::vector<Vector3>& slots, float gap) {
  auto cellOf = [gap](float v) { return static_cast<int64_t>(std::floor(v / gap)); };
  auto key = [](int64_t x, int64_t z) {
    return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(z);
  };
  std::unordered_map<uint64_t, std::vector<size_t>> cells;
  cells.reserve(slots.size());
  for (size_t i = 0; i < slots.size(); ++i)
    cells[key(cellOf(slots[i].x), cellOf(slots[i].z))].push_back(i);
  for (size_t a = 0; a < slots.size(); ++a) {
    size_t first = slots.size();
    const int64_t cx = cellOf(slots[a].x), cz = cellOf(slots[a].z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        auto it = cells.find(key(cx + dx, cz + dz));
        if (it == cells.end()) continue;
        for (size_t b : it->second)
          if (b > a && b < first && Vector3::Distance(slots[a], slots[b]) < gap) first = b;
      }
    if (first < slots.size()) return {a, first};
  }
  return {0, 0};
}

void ReadLevels(const DataReader& r, GameData& d,
                const std::map<std::string, GameData::CameraPose>& poses, Vector3 formationOrigin) {
  // Past the last design the levels cycle through the last ten, so ten is the least.
  const size_t n = r.Size(10, 200);
  for (size_t i = 0; i < n; ++i) {
    DataReader l = r.At(i);
    l.Keys({"coins", "waves", "theme", "enemiesNeeded", "formation", "camera"});
    GameData::LevelDesign ld;
    ld.firstCoins = l["coins"].Int(0, 100000);
    // The level-1 tutorial hands out three hands, one per wave.
    ld.waveCount = l["waves"].Int(1, i == 0 ? 3 : 9);
    ld.theme = l["theme"].Int(0, static_cast<int>(d.themes.size()) - 1);
    DataReader groups = l["formation"];
    const size_t gn = groups.Size(1, 16);
    for (size_t k = 0; k < gn; ++k) ExpandGroup(groups.At(k), formationOrigin, ld.formationSlots);
    if (const auto [a, b] = FirstCrowdedPair(ld.formationSlots, 1.0f); a != b)
      groups.Fail("formation slots " + std::to_string(a) + " and " + std::to_string(b) +
                  " stand on each other");
    GameData::OrderSlotsByKind(ld.formationSlots, ld.slotKinds);
    ld.enemiesNeeded = l["enemiesNeeded"].Int(static_cast<int>(ld.formationSlots.size()), 2000);
    const std::string pose = l["camera"].String();
    auto it = poses.find(pose);
    if (it == poses.end()) l["camera"].Fail("no camera pose named \"" + pose + "\"");
    ld.camera = it->second;
    d.levels.push_back(ld);
  }
}

void ReadEnemyKinds(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, 16);
  for (size_t i = 0; i < n; ++i) {
    DataReader e = r.At(i);
    e.Keys({"kind", "health", "coins", "chaseSpeed", "formSpeed", "turnSpeed", "attackDistance"});
    GameData::EnemyKind k;
    k.kind = e["kind"].String();
    bool known = false;
    for (const char* name : GameData::kEnemyKinds) known = known || k.kind == name;
    if (!known) e["kind"].Fail("unknown enemy kind \"" + k.kind + "\"");
    for (const GameData::EnemyKind& other : d.enemyKinds)
      if (other.kind == k.kind) e["kind"].Fail("enemy kind \"" + k.kind + "\" is listed twice");
    k.health = e["health"].Float(1, 100000);
    k.coins = e["coins"].Int(0, 1000);
    k.chaseSpeed = e["chaseSpeed"].Float(0.1f, 50);
    k.formSpeed = e["formSpeed"].Float(0.1f, 100);
    k.turnSpeed = e["turnSpeed"].Float(0.1f, 50);
    k.attackDistance = e["attackDistance"].Float(0.5f, 20);
    d.enemyKinds.push_back(k);
  }
}

// ----------------------------------------------------------------- board.json

void ReadBoard(const DataReader& r, GameData& d) {
  r.Keys({"columns", "rows", "center", "cellMarkerSize", "mouseOffset", "handSlots", "buyableCell",
          "soldierPlaces"});
  GameData::Board& b = d.board;
  b.columns = r["columns"].Int(1, 12);
  b.rows = r["rows"].Int(1, 12);
  b.center = r["center"].Vec3();
  b.cellMarkerSize = r["cellMarkerSize"].Float(0.5f, GameData::kGridSize);
  // Cards snap to multiples of the pitch, so the cells' centres must lie on them.
  const Vector3 first = b.CellCenter(1);
  for (float v : {first.x, first.z}) {
    const float k = v / GameData::kGridSize;
    if (std::fabs(k - std::nearbyint(k)) > 1e-3f)
      r["center"].Fail("cell centres must be whole multiples of 2.65 in x and z");
  }
  // The tutorial uses cells 12, 13, 14 and 17: 13 beside 14, 12 above 17.
  const int cols = b.columns;
  auto rowOf = [cols](int n) { return (n - 1) / cols; };
  auto colOf = [cols](int n) { return (n - 1) % cols; };
  if (b.columns * b.rows < 17 || rowOf(13) != rowOf(14) || colOf(14) != colOf(13) + 1 ||
      colOf(12) != colOf(17) || rowOf(17) != rowOf(12) + 1)
    r["columns"].Fail("the tutorial needs cells 13 and 14 side by side and 12 above 17");
  const Vector3 offset = r["mouseOffset"].Vec3();
  // Snapped positions must stay on cell centres.
  if (offset.x != 0 || offset.z != 0)
    r["mouseOffset"].Fail("only a lift in y keeps snapped cards on cell centres");
  b.mouseOffset = offset;
  DataReader slots = r["handSlots"];
  const size_t sn = slots.Size(3, 3);
  for (size_t i = 0; i < sn; ++i) {
    DataReader s = slots.At(i);
    s.Keys({"position", "rotation"});
    b.handSlots.push_back({s["position"].Vec2(), s.Float("rotation", 0, -45, 45)});
  }
  if (r.Has("buyableCell")) {
    DataReader bc = r["buyableCell"];
    bc.Keys({"cell", "price", "addingPrice"});
    b.buyableCell = bc["cell"].Int(1, b.columns * b.rows);
    // The tutorial must be able to open its own cells.
    for (int tut : {12, 13, 14, 17})
      if (b.buyableCell == tut)
        bc["cell"].Fail("the tutorial's cells 12, 13, 14 and 17 cannot be sold");
    b.cellPrice = bc["price"].Int(0, 100000);
    b.addingPrice = bc.Int("addingPrice", 0, 0, 100000);
  }
  DataReader sp = r["soldierPlaces"];
  sp.Keys({"first", "columns", "spacing", "count"});
  const Vector3 spFirst = sp["first"].Vec3();
  const int spCols = sp["columns"].Int(1, 25);
  const Vector2 spacing = sp["spacing"].Vec2();
  // The battle hands out at most 25 soldiers, one per place.
  const int count = sp["count"].Int(25, 60);
  for (int i = 0; i < count; ++i)
    b.soldierPlaces.push_back(spFirst +
                              Vector3((i % spCols) * spacing.x, 0, -(i / spCols) * spacing.y));
}

}  // namespace

Vector3 GameData::Board::CellCenter(int number) const {
  const int c = (number - 1) % columns, r = (number - 1) / columns;
  const float x0 = center.x - (columns - 1) * 0.5f * kGridSize;
  const float z0 = center.z + (rows - 1) * 0.5f * kGridSize;
  return {x0 + c * kGridSize, center.y, z0 - r * kGridSize};
}

GameData GameData::LoadFrom(const std::string& directory) {
  GameData d;
  {
    const std::string file = Join(directory, "cards.json");
    const nlohmann::json j = DataReader::ParseFile(file);
    DataReader r(file, j);
    r.Keys(
        {"unitTypes", "levelMaterials", "footprints", "designs", "cardLists", "cardsCountInLevel"});
    ReadUnitTypes(r["unitTypes"], d);
    ReadLevelMaterials(r["levelMaterials"], d);
    ReadFootprints(r["footprints"], d);
    ReadDesigns(r["designs"], d);
    ReadCardLists(r["cardLists"], d);
    ReadCardsCount(r["cardsCountInLevel"], d);
  }
  {
    const std::string file = Join(directory, "board.json");
    const nlohmann::json j = DataReader::ParseFile(file);
    ReadBoard(DataReader(file, j), d);
  }
  {
    const std::string file = Join(directory, "levels.json");
    const nlohmann::json j = DataReader::ParseFile(file);
    DataReader r(file, j);
    r.Keys({"reduceHealthFactor", "battlefield", "cameraPoses", "themes", "levels", "enemies"});
    d.reduceHealthFactor = r["reduceHealthFactor"].Float(0.01f, 10);
    DataReader bf = r["battlefield"];
    bf.Keys({"formationOrigin", "reservePlace"});
    const Vector3 origin = bf["formationOrigin"].Vec3();
    d.newEnemyPlace = bf["reservePlace"].Vec3();
    std::map<std::string, CameraPose> poses;
    DataReader pr = r["cameraPoses"];
    if (!pr.json().is_object() || pr.json().empty()) pr.Fail("expected an object of named poses");
    for (auto it = pr.json().begin(); it != pr.json().end(); ++it)
      poses[it.key()] = ReadPose(pr[it.key()]);
    ReadThemes(r["themes"], d);
    ReadLevels(r["levels"], d, poses, origin);
    ReadEnemyKinds(r["enemies"], d);
  }
  d.powerups =
      PowerupData::Read(Join(directory, "powerups.json"), static_cast<int>(d.levels.size()),
                        static_cast<int>(d.unitTypes.size()));
  d.progression = ProgressionData::Read(Join(directory, "progression.json"),
                                        static_cast<int>(d.unitTypes.size()));
  {
    const std::string file = Join(directory, "units.json");
    const nlohmann::json j = DataReader::ParseFile(file);
    d.units = UnitsData::Read(DataReader(file, j), d);
  }
  d.vehicles = VehicleData::Read(Join(directory, "vehicles.json"), d);
  d.difficulty =
      DifficultyData::Read(Join(directory, "difficulty.json"), static_cast<int>(d.levels.size()));
  return d;
}

void GameData::OrderSlotsByKind(std::vector<Vector3>& slots, std::vector<int>& kinds) {
  const size_t n = slots.size();
  float middle = 0;
  for (const Vector3& s : slots) middle += s.x / static_cast<float>(n);
  // Front to back; within a row the middle first, then the flanks, left before right.
  std::vector<Vector3> sorted = slots;
  std::stable_sort(sorted.begin(), sorted.end(), [middle](const Vector3& a, const Vector3& b) {
    if (std::fabs(a.z - b.z) > 0.01f) return a.z < b.z;
    const float da = std::fabs(a.x - middle), db = std::fabs(b.x - middle);
    if (std::fabs(da - db) > 0.01f) return da < db;
    return a.x < b.x;
  });
  const size_t front = (n + 1) / 2;
  slots.clear();
  kinds.clear();
  for (size_t i = 0; i < front; ++i) {
    slots.push_back(sorted[i]);
    kinds.push_back(1);
    if (front + i < n) {
      slots.push_back(sorted[front + i]);
      kinds.push_back(2);
    }
  }
}

std::string GameData::DefaultDirectory() {
  // LEGION_DATA names the directory outright (the test runner sets it for every test).
  if (const char* env = std::getenv("LEGION_DATA"); env && *env) return env;
#ifdef __EMSCRIPTEN__
  return "/data";  // packed beside the page and mounted at the root
#else
  // Otherwise the data travels with the program: data/ beside it in a build tree,
  // ../share/legion/data under an install prefix.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& dir :
         {exe.parent_path() / "data", exe.parent_path() / "../share/legion/data"}) {
      if (fs::is_regular_file(dir / "levels.json", ec)) return dir.lexically_normal().string();
    }
  }
  // Nothing found: the loader then names the missing file relative to the working directory.
  return "data";
#endif
}

std::shared_ptr<const GameData>& GameData::CurrentSlot() {
  static std::shared_ptr<const GameData> current;
  return current;
}

bool GameData::Use(const std::string& directory, std::string* error) {
  try {
    CurrentSlot() = std::make_shared<const GameData>(LoadFrom(directory));
    return true;
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    // The readers turn every problem they know of into a DataError; anything else still
    // becomes one line instead of ending the process.
    if (error)
      *error = directory + ": cannot load the data: " + DataReader::Printable(e.what(), 200);
    return false;
  }
}

const GameData& GameData::Current() {
  auto& slot = CurrentSlot();
  if (!slot) {
    std::string error;
    if (!Use(DefaultDirectory(), &error)) Debug::Fatal(error);
  }
  return *slot;
}
