#include "scene/LevelDesignData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "scene/DataError.h"
#include "scene/DataReader.h"

namespace {

namespace fs = std::filesystem;

// Cars stand this far apart at least, and this far from any formation slot.
constexpr float kVehicleRoom = 6.0f;
constexpr float kSlotRoom = 4.0f;
// Half the car's length: how far its body reaches from where it stands.
constexpr float kCarRadius = 2.5f;

std::string FileName(size_t number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02zu.json", number);
  return buf;
}

// The design number a file name stands for, or 0 when it is not one ("07.json" is 7; "7.json",
// "07.json~" and "notes.txt" are not).
size_t NumberOf(const std::string& name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3 || name.substr(digits) != ".json") return 0;
  const size_t n = static_cast<size_t>(std::stoi(name.substr(0, digits)));
  return n > 0 && FileName(n) == name ? n : 0;
}

float Flat(Vector3 a, Vector3 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// How near, on the ground, the formation comes to `from`.
float NearestSlot(const GameData::LevelDesign& design, Vector3 from) {
  float nearest = 1e9f;
  for (const Vector3& s : design.formationSlots) nearest = std::min(nearest, Flat(s, from));
  return nearest;
}

Vector3 GroundPoint(const DataReader& r, float y) {
  const Vector2 p = r.Vec2();
  return {p.x, y, p.y};
}

std::string Fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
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
      add(radius * Mathf::Sin(a), radius * (Mathf::Cos(a) - Mathf::Cos(arc * 0.5f)));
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

void ReadFormation(const DataReader& groups, Vector3 origin, GameData::LevelDesign& ld) {
  const size_t gn = groups.Size(1, 16);
  for (size_t k = 0; k < gn; ++k) ExpandGroup(groups.At(k), origin, ld.formationSlots);
  if (const auto [a, b] = FirstCrowdedPair(ld.formationSlots, 1.0f); a != b)
    groups.Fail("formation slots " + std::to_string(a) + " and " + std::to_string(b) +
                " stand on each other");
  GameData::OrderSlotsByKind(ld.formationSlots, ld.slotKinds);
}

void ReadVehicles(const DataReader& r, GameData::LevelDesign& ld) {
  if (r.Has("vehicles")) {
    DataReader list = r["vehicles"];
    const size_t vn = list.Size(0, VehicleData::kMaxVehiclesPerDesign);
    for (size_t k = 0; k < vn; ++k) {
      const Vector3 p = GroundPoint(list.At(k), 1);
      for (const Vector3& other : ld.vehicles)
        if (Vector3::Distance(p, other) < kVehicleRoom)
          list.At(k).Fail("two cars stand on each other");
      for (const Vector3& slot : ld.formationSlots)
        if (Vector3::Distance(p, slot) < kSlotRoom)
          list.At(k).Fail("the car stands on a formation slot");
      ld.vehicles.push_back(p);
    }
  }
  if (r.Has("base")) {
    ld.hasBase = true;
    ld.base = GroundPoint(r["base"], 0);
    for (const Vector3& slot : ld.formationSlots)
      if (Vector3::Distance(ld.base, Vector3(slot.x, 0, slot.z)) < kVehicleRoom)
        r["base"].Fail("the base stands on a formation slot");
  }
}

void ReadEmplacements(const DataReader& r, GameData::LevelDesign& ld) {
  if (!r.Has("emplacements")) return;
  const DataReader list = r["emplacements"];
  const size_t en = list.Size(0, 8);
  for (size_t k = 0; k < en; ++k) {
    DataReader e = list.At(k);
    e.Keys({"kind", "at", "damage", "reach"});
    UnitsData::Emplacement em;
    em.kind = e["kind"].String();
    if (em.kind != "machineGun" && em.kind != "flameThrower")
      e["kind"].Fail("unknown emplacement \"" + em.kind + "\" (machineGun, flameThrower)");
    em.at = e["at"].Vec2();
    em.damage = e["damage"].Float(1, 10000);
    em.reach = e["reach"].Float(2, 40);
    // Enemies waiting in formation stay out of every reach while the player sets up.
    const float nearest = NearestSlot(ld, {em.at.x, 0, em.at.y});
    if (nearest < em.reach + UnitsData::kFormationMargin)
      e["reach"].Fail("the emplacement reaches the formation of its level design (nearest slot " +
                      Fmt(nearest) + " away)");
    ld.emplacements.push_back(em);
  }
}

void ReadMines(const DataReader& r, GameData::LevelDesign& ld) {
  if (!r.Has("mines")) return;
  const DataReader places = r["mines"];
  const size_t count = places.Size(0, PowerupData::kMaxMinePlaces);
  for (size_t k = 0; k < count; ++k) ld.minePlaces.push_back(GroundPoint(places.At(k), 0));
}

}  // namespace

std::vector<LevelDesignData::File> LevelDesignData::ParseAll(const std::string& directory) {
  const fs::path folder = fs::path(directory) / kFolder;
  const std::string shown = folder.string();
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw DataError(shown + ": the folder of the level designs is missing");
  std::vector<size_t> numbers;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t n = NumberOf(name);
    if (n == 0)
      throw DataError((folder / DataReader::Printable(name, 60)).string() +
                      ": not a level design file (they are named 01.json, 02.json ... by number)");
    numbers.push_back(n);
  }
  if (ec) throw DataError(shown + ": cannot list the folder: " + ec.message());
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] != i + 1)
      throw DataError((folder / FileName(i + 1)).string() +
                      ": missing: the designs must be numbered from 01 without a gap, and " +
                      FileName(numbers[i]) + " is there");
  if (numbers.size() < kMinDesigns || numbers.size() > kMaxDesigns)
    throw DataError(shown + ": " + std::to_string(numbers.size()) + " level designs; from " +
                    std::to_string(kMinDesigns) + " to " + std::to_string(kMaxDesigns) +
                    " are needed (past the last, the levels cycle through the last ten)");
  std::vector<File> files;
  for (size_t n : numbers) {
    const std::string file = (folder / FileName(n)).string();
    files.push_back({file, DataReader::ParseFile(file)});
  }
  return files;
}

GameData::LevelDesign LevelDesignData::Read(
    const DataReader& r, size_t index, const GameData& data,
    const std::map<std::string, GameData::CameraPose>& poses, Vector3 formationOrigin) {
  r.Keys({"coins", "waves", "theme", "camera", "enemiesNeeded", "formation", "enemyHealth",
          "enemyDamage", "killCoins", "vehicles", "base", "emplacements", "mines"});
  GameData::LevelDesign ld;
  ld.firstCoins = r["coins"].Int(0, 100000);
  // The level-1 tutorial hands out three hands, one per wave.
  ld.waveCount = r["waves"].Int(1, index == 0 ? 3 : 9);
  ld.theme = r["theme"].Int(0, static_cast<int>(data.themes.size()) - 1);
  const std::string pose = r["camera"].String();
  auto it = poses.find(pose);
  if (it == poses.end()) r["camera"].Fail("no camera pose named \"" + pose + "\"");
  ld.camera = it->second;
  ReadFormation(r["formation"], formationOrigin, ld);
  ld.enemiesNeeded = r["enemiesNeeded"].Int(static_cast<int>(ld.formationSlots.size()), 2000);
  // Below a tenth an enemy dies to any touch; above ten times no army the board holds can win.
  ld.enemyHealth = r["enemyHealth"].Float(0.1f, 10);
  // Past five times a single enemy cuts a fresh soldier down in a strike or two.
  ld.enemyDamage = r["enemyDamage"].Float(0.1f, 5);
  // A kill may pay nothing, never more than three times its kind's coins.
  ld.killCoins = r["killCoins"].Float(0, 3);
  ReadVehicles(r, ld);
  ReadEmplacements(r, ld);
  ReadMines(r, ld);
  return ld;
}

void LevelDesignData::CheckCarsOutOfReach(const DataReader& r, const GameData& data, size_t index) {
  // A waiting car is as much a part of the formation as its infantry: the card units and the
  // design's emplacements must not reach it while the player sets up, or they would shoot it
  // (and blast the infantry around it) for free coins before the battle.
  const GameData::LevelDesign& ld = data.levels[index];
  const float margin = UnitsData::kFormationMargin + kCarRadius;
  const int cells = data.board.columns * data.board.rows;
  auto check = [&](const DataReader& at, Vector3 p) {
    for (const UnitsData::CardUnit& cu : data.units.cardUnits)
      for (int c = 1; c <= cells; ++c)
        if (Flat(data.board.CellCenter(c), p) < cu.reach + margin)
          at.Fail("the car stands within reach of the card units on the board (a reach of " +
                  std::to_string(static_cast<int>(cu.reach)) + " from cell " + std::to_string(c) +
                  ")");
    for (const UnitsData::Emplacement& e : ld.emplacements)
      if (Flat({e.at.x, 0, e.at.y}, p) < e.reach + margin)
        at.Fail("the car stands within reach of an emplacement of its level design");
  };
  for (size_t k = 0; k < ld.vehicles.size(); ++k) {
    const DataReader at = r["vehicles"].At(k);
    check(at, ld.vehicles[k]);
    // Its patrol keeps it out of reach too.
    for (const Vector3& q : data.vehicles.PatrolPoints(ld.vehicles[k], data.board.center))
      check(at, q);
  }
}
