/*
 * Turns a directory of JSON files into one GameData value and holds the value in use for the whole
 * process. LoadFrom runs the section readers in dependency order: card types, footprints and
 * designs come first, because later sections check their numbers against lists already filled. The
 * readers append to the same GameData and reject a bad entry through DataReader::Fail, which has
 * to leave the reader by throwing, since the code after it uses the checked value. Use swaps in a
 * new set only once it has loaded completely, and Current loads the default directory on first
 * request.
 */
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
#include "scene/HordeData.h"
#include "scene/LevelDesignData.h"
#include "scene/UnitKinds.h"

namespace {

// Upper bound for the damage figures of a card type.
constexpr float kBig = 1e5f;

// Adds the slash only where it is missing, so "data" and "data/" both give "data/cards.json". An
// empty directory gives the bare name, which is then relative to the working directory.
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
    // What a soldier, a card and its units of the type look like and do is built in code.
    if (!UnitKinds::Of(t.type))
      u["type"].Fail("no unit kind is built for card type " + std::to_string(t.type) + " (" +
                     std::to_string(UnitKinds::Count()) + " are)");
    t.name = u["name"].String();
    t.basePrice = u["basePrice"].Int(0, 100000);
    t.damage = u["damage"].Float(0, kBig);
    t.upgradeAmount = u["upgradeAmount"].Float(0, kBig);
    t.color = u["color"].ColorValue();
    t.icon = u["icon"].String();
    d.unitTypes.push_back(t);
  }
  // The loop refuses a type without a built kind; this refuses a built kind without an entry. With
  // three entries and five kinds the message names type 4. It dereferences Of(n + 1), so the kinds
  // must be numbered 1 to Count() without gaps.
  if (static_cast<int>(n) < UnitKinds::Count())
    r.Fail("the game builds " + std::to_string(UnitKinds::Count()) + " unit kinds; card type " +
           std::to_string(n + 1) + " (" + UnitKinds::Of(static_cast<int>(n) + 1)->name +
           ") has no entry");
}

void ReadLevelMaterials(const DataReader& r, GameData& d) {
  // Level 1 is the card's own look; a merge needs at least one further level to show.
  const size_t n = r.Size(2, 16);
  for (size_t i = 0; i < n; ++i) {
    DataReader m = r.At(i);
    m.Keys({"level", "name", "color", "emissive", "smoothness"});
    GameData::LevelMaterial lm;
    // Equal bounds admit a single value: entry 0 must be level 1, entry 1 level 2. The material of
    // a level therefore sits at index level - 1.
    lm.level = m["level"].Int(static_cast<int>(i) + 1, static_cast<int>(i) + 1);
    lm.name = m["name"].String();
    lm.color = m["color"].ColorValue();
    // Optional: black adds no glow.
    lm.emissive = m.Has("emissive") ? m["emissive"].ColorValue() : Color::black();
    lm.smoothness = m.Float("smoothness", 0.3f, 0, 1);
    d.levelMaterials.push_back(lm);
  }
}

// Reduces each list of cell offsets to a bounding rectangle around the anchor. Shape types must be
// unique, because the designs look their footprint up by that number.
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
    // Start values outside the allowed offsets of -4 to 4, so the first cell replaces all four.
    // The list holds at least one cell, so none of them survives the loop.
    int minC = 99, maxC = -99, minR = 99, maxR = -99;
    bool hasAnchor = false;
    std::vector<std::pair<int, int>> seen;
    for (size_t k = 0; k < count; ++k) {
      DataReader c = cells.At(k);
      if (c.Size() != 2) c.Fail("expected a cell [column offset, row offset]");
      const int dc = c.At(0).Int(-4, 4), dr = c.At(1).Int(-4, 4);
      // Duplicates have to go before the rectangle test below, which compares only an area with a
      // count: three corners of a 2 by 2 square with one listed twice would count four and pass.
      for (auto& s : seen)
        if (s.first == dc && s.second == dr) c.Fail("the cell is listed twice");
      seen.push_back({dc, dr});
      hasAnchor = hasAnchor || (dc == 0 && dr == 0);
      minC = std::min(minC, dc), maxC = std::max(maxC, dc);
      minR = std::min(minR, dr), maxR = std::max(maxR, dr);
    }
    // The card stands on the centre of one of its own cells.
    if (!hasAnchor) cells.Fail("the anchor cell [0, 0] is missing");
    // Cells [0, 0] and [1, 0] give 2 columns and 1 row, an area equal to their count of 2. An L of
    // three cells spans 2 by 2, and 4 against 3 is refused below.
    fp.columns = maxC - minC + 1;
    fp.rows = maxR - minR + 1;
    // Zero or negative, because the anchor at offset 0 is among the cells: -1 means the rectangle
    // starts one column before the anchor.
    fp.minColumn = minC;
    fp.minRow = minR;
    // One box volume must overlap exactly the listed cells.
    if (fp.columns * fp.rows != static_cast<int>(count))
      cells.Fail("the cells must fill a rectangle (one box covers them)");
    d.footprints.push_back(fp);
  }
}

// Needs the unit types and footprints in place: the first bound the card type, the second are
// searched for the shape type.
void ReadDesigns(const DataReader& r, GameData& d) {
  const size_t n = r.Size(1, GameData::kMaxNumberOfCards);
  for (size_t i = 0; i < n; ++i) {
    DataReader x = r.At(i);
    x.Keys({"name", "type", "shapeType"});
    GameData::CardDesign cd;
    cd.name = x["name"].String();
    cd.cardType = x["type"].Int(1, static_cast<int>(d.unitTypes.size()));
    cd.shapeType = x["shapeType"].Int(1, 1000);
    // -1 stands for "not found". What is stored is an index into d.footprints, so that list must
    // keep its order once designs refer to it.
    cd.footprint = -1;
    for (size_t f = 0; f < d.footprints.size(); ++f)
      if (d.footprints[f].shapeType == cd.shapeType) cd.footprint = static_cast<int>(f);
    if (cd.footprint < 0)
      x["shapeType"].Fail("no footprint has shape type " + std::to_string(cd.shapeType));
    cd.neededCells = d.footprints[cd.footprint].cellCount();
    d.designs.push_back(cd);
  }
}

// Fills the lists with zero-based indices into d.designs, so the designs must be read first. The
// checks on the first two cards of list 0 use those indices at once.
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
    // A later level may draw on whichever list, so its count must fit the shortest: lists of 12,
    // 9, 10, 8 and 11 entries limit it to 8.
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
    // More than a label: BuildProp compares it with "autumn forest", "snowfield" and "red canyon"
    // to pick colours, so renaming one of these themes silently changes its trees, pines or rocks.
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
    // An empty list is accepted; BuildEnvironment then places no props whatever propCount says.
    // Names may repeat, and since a prop is picked by index, a repeated name turns up more often.
    const size_t pn = props.Size(0, 16);
    // Must match the branches of EnvironmentFactory::BuildProp. A name listed here without a
    // branch there would load and then produce an object with no meshes.
    static const char* kKnownProps[] = {"tree", "pine",   "rock", "fence", "crate",
                                        "tent", "cactus", "bush", "stump", "snowman"};
    for (size_t k = 0; k < pn; ++k) {
      std::string p = props.At(k).String();
      bool known = false;
      for (const char* kp : kKnownProps) known = known || p == kp;
      if (!known) props.At(k).Fail("unknown prop \"" + p + "\"");
      th.props.push_back(p);
    }
    // An upper limit rather than a promise: BuildEnvironment gives up after 20 attempts per prop,
    // and spots on the board or the battlefield use up attempts.
    th.propCount = t["propCount"].Int(0, 400);
    d.themes.push_back(th);
  }
}

// Accepts each known kind at most once but does not require all of them. The entries keep their
// order in the file, which is also the order of the enemy templates.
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
  // Testing cell 1 is enough, as the other cells lie whole pitches away from it. Five columns
  // centred on x = 0 start at -5.3, which is -2 pitches and passes; four would start at -3.975, or
  // -1.5 pitches, so an even count needs a centre shifted by half a pitch.
  for (float v : {first.x, first.z}) {
    const float k = v / GameData::kGridSize;
    if (std::fabs(k - std::nearbyint(k)) > 1e-3f)
      r["center"].Fail("cell centres must be whole multiples of 2.65 in x and z");
  }
  // The tutorial uses cells 12, 13, 14 and 17: 13 beside 14, 12 above 17.
  const int cols = b.columns;
  // Cells are numbered from 1 along the rows, hence the - 1. With five columns, 12, 13 and 14 fall
  // in row 2 at columns 1, 2 and 3, and 17 in row 3 at column 1. Since 17 must lie directly under
  // 12, only five columns can pass, with at least four rows.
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
  // Optional: without it the board keeps its initial values for the cell and its prices.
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
  // The lower bound of 1 also protects the modulo and division by spCols below.
  const int spCols = sp["columns"].Int(1, 25);
  const Vector2 spacing = sp["spacing"].Vec2();
  // The battle hands out at most 25 soldiers, one per place.
  const int count = sp["count"].Int(25, 60);
  // Fills row by row, each further row lower in z; the integer division is intended. With 5
  // columns and spacing (2, 3), place i = 7 is column 2 of row 1 and lands at first + (4, 0, -3).
  for (int i = 0; i < count; ++i)
    b.soldierPlaces.push_back(spFirst +
                              Vector3((i % spCols) * spacing.x, 0, -(i / spCols) * spacing.y));
}

}  // namespace

// Takes a cell number from 1. Cell 1 has the smallest x and the largest z; numbers run along x,
// then step down in z. On a board of 5 by 4 centred on (0, 0, 1.325), cell 1 is at x = -5.3, z =
// 5.3, and cell 12, column 1 of row 2, is at x = -2.65, z = 0.
Vector3 GameData::Board::CellCenter(int number) const {
  const int c = (number - 1) % columns, r = (number - 1) / columns;
  const float x0 = center.x - (columns - 1) * 0.5f * kGridSize;
  const float z0 = center.z + (rows - 1) * 0.5f * kGridSize;
  return {x0 + c * kGridSize, center.y, z0 - r * kGridSize};
}

// Builds a complete set or throws, and leaves the data in use alone. The order of the blocks
// matters: each reader that receives d, or the number of unit types, relies on what earlier blocks
// have stored.
GameData GameData::LoadFrom(const std::string& directory) {
  GameData d;
  // Kept to the end: the cars of a design are checked against units.json, read after them.
  std::vector<LevelDesignData::File> designs;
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
    r.Keys({"reduceHealthFactor", "battlefield", "cameraPoses", "themes", "enemies"});
    d.reduceHealthFactor = r["reduceHealthFactor"].Float(0.01f, 10);
    DataReader bf = r["battlefield"];
    bf.Keys({"formationOrigin", "reservePlace"});
    const Vector3 origin = bf["formationOrigin"].Vec3();
    d.newEnemyPlace = bf["reservePlace"].Vec3();
    // Named poses live only during loading: the level designs are handed this map along with the
    // formation origin.
    std::map<std::string, CameraPose> poses;
    DataReader pr = r["cameraPoses"];
    if (!pr.json().is_object() || pr.json().empty()) pr.Fail("expected an object of named poses");
    for (auto it = pr.json().begin(); it != pr.json().end(); ++it)
      poses[it.key()] = ReadPose(pr[it.key()]);
    ReadThemes(r["themes"], d);
    ReadEnemyKinds(r["enemies"], d);
    // The order of the parsed files is the order of the levels: file i becomes d.levels[i]. Themes
    // and enemy kinds are already in d when a design is read.
    designs = LevelDesignData::ParseAll(directory);
    for (size_t i = 0; i < designs.size(); ++i)
      d.levels.push_back(
          LevelDesignData::Read(DataReader(designs[i].name, designs[i].json), i, d, poses, origin));
  }
  d.powerups =
      PowerupData::Read(Join(directory, "powerups.json"), static_cast<int>(d.unitTypes.size()));
  d.progression = ProgressionData::Read(Join(directory, "progression.json"),
                                        static_cast<int>(d.unitTypes.size()));
  d.horde = HordeData::Read(Join(directory, "horde.json"));
  {
    const std::string file = Join(directory, "units.json");
    const nlohmann::json j = DataReader::ParseFile(file);
    d.units = UnitsData::Read(DataReader(file, j), d);
  }
  d.vehicles = VehicleData::Read(Join(directory, "vehicles.json"), d);
  // Needs the card units and the cars' patrol values.
  for (size_t i = 0; i < designs.size(); ++i)
    LevelDesignData::CheckCarsOutOfReach(DataReader(designs[i].name, designs[i].json), d, i);
  return d;
}

// Gives the front half of the slots kind 1 and the back half kind 2, then interleaves them so that
// the kinds alternate. Five sorted slots 0 to 4 come out as 0, 3, 1, 4, 2 with kinds 1, 2, 1, 2,
// 1. Both vectors are rewritten in step, so index k means the same slot in each, and earlier
// contents of kinds are lost. An empty list stays empty.
void GameData::OrderSlotsByKind(std::vector<Vector3>& slots, std::vector<int>& kinds) {
  const size_t n = slots.size();
  float middle = 0;
  for (const Vector3& s : slots) middle += s.x / static_cast<float>(n);
  // Front to back; within a row the middle first, then the flanks, left before right.
  std::vector<Vector3> sorted = slots;
  // The tolerances make slots that differ only by rounding count as one row or one distance.
  // Around a middle of 0, slots at x = -2 and x = 2 tie at distance 2, and the last comparison
  // puts -2 first.
  std::stable_sort(sorted.begin(), sorted.end(), [middle](const Vector3& a, const Vector3& b) {
    if (std::fabs(a.z - b.z) > 0.01f) return a.z < b.z;
    const float da = std::fabs(a.x - middle), db = std::fabs(b.x - middle);
    if (std::fabs(da - db) > 0.01f) return da < db;
    return a.x < b.x;
  });
  // Rounds up, so an odd count gives the extra slot to kind 1.
  const size_t front = (n + 1) / 2;
  slots.clear();
  kinds.clear();
  for (size_t i = 0; i < front; ++i) {
    slots.push_back(sorted[i]);
    kinds.push_back(1);
    // With an odd count the last front slot has no partner in the back half.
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
  // The error code keeps the filesystem calls below from throwing: where the link cannot be read,
  // the search is skipped and "data" is returned.
  std::error_code ec;
  // The path of the running program, so the search does not depend on the directory it was started
  // from.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& dir :
         {exe.parent_path() / "data", exe.parent_path() / "../share/legion/data"}) {
      // levels.json serves as the mark of a data directory. The normal form drops the "..":
      // /usr/bin/../share/legion/data becomes /usr/share/legion/data.
      if (fs::is_regular_file(dir / "levels.json", ec)) return dir.lexically_normal().string();
    }
  }
  // Nothing found: the loader then names the missing file relative to the working directory.
  return "data";
#endif
}

// The static inside the function is created on first use, so callers do not depend on the
// initialization order of other files. It holds null until a load succeeds.
std::shared_ptr<const GameData>& GameData::CurrentSlot() {
  static std::shared_ptr<const GameData> current;
  return current;
}

std::string& GameData::CurrentDirectorySlot() {
  static std::string directory;
  return directory;
}

// Empty until the first successful Use; a failed one leaves the previous name.
const std::string& GameData::CurrentDirectory() {
  return CurrentDirectorySlot();
}

// Replaces the data in use, or returns false with one line in error, which may be null. After a
// failure the previous data and directory still apply.
bool GameData::Use(const std::string& directory, std::string* error) {
  try {
    // Loading finishes before either slot is touched, so an exception here cannot leave a
    // half-changed state.
    auto next = std::make_shared<const GameData>(LoadFrom(directory));
    // A scene built from the replaced data may still read it until it is replaced in turn at
    // the end of the frame: it stays alive until the next change of data.
    static std::shared_ptr<const GameData> replaced;
    // Must come before the new set is stored, or the old one would lose its owner there. Going
    // from A to B to C, this line keeps B and lets go of A, so a reference from Current() outlives
    // one change of data but not two.
    replaced = std::move(CurrentSlot());
    CurrentSlot() = std::move(next);
    CurrentDirectorySlot() = directory;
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
  // A reference to the slot, not a copy of the pointer: Use fills the slot below, and the return
  // must see the new value.
  auto& slot = CurrentSlot();
  if (!slot) {
    std::string error;
    // A failed load leaves the slot null, so the dereference below depends on Fatal not returning.
    if (!Use(DefaultDirectory(), &error)) Debug::Fatal(error);
  }
  return *slot;
}
