/*
 * Reads the shooting units' values and rejects combinations that would break play, not just
 * numbers out of range. Read takes the rounds, arrows, homing rocket and blast first, then
 * measures how near each level's formation comes to the board, and uses those gaps to check the
 * reach of every card unit. Card units are also matched against the UnitKinds table in both
 * directions: an entry must name a kind that carries units, and each such kind must have an entry.
 * The board, levels and unit types in `game` must therefore be loaded before Read is called.
 */
#include "scene/UnitsData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/SoundSynth.h"
#include "scene/DataReader.h"
#include "scene/GameData.h"
#include "scene/UnitKinds.h"

namespace {

// %g drops trailing zeros, so messages say "20" or "0.5" where std::to_string would give
// "20.000000". It writes at most six significant digits, which fits the buffer easily.
std::string Fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// `stretches`: the round's look-ahead grows with the time scale by itself (the machine gun's).
UnitsData::Round ReadRound(const DataReader& r, bool stretches = false) {
  r.Keys({"speed", "lookAhead", "explosive", "sound", "volume"});
  UnitsData::Round round;
  round.speed = r["speed"].Float(1, 500);
  round.lookAhead = r["lookAhead"].Float(0.1f, 50);
  // A round moves in steps; one that looks less far ahead than it flies in a step at double
  // speed passes through a body between two looks.
  const float step = round.speed * (stretches ? UnitsData::kFastStep * 0.5f : UnitsData::kFastStep);
  if (round.lookAhead < step)
    r["lookAhead"].Fail("a round of speed " + Fmt(round.speed) + " flies " + Fmt(step) + " a step" +
                        (stretches ? "" : " at double speed") +
                        "; it must look at least that far ahead");
  round.explosive = r["explosive"].Bool();
  round.sound = r["sound"].String();
  // Checked here so that a misspelt sound name is reported while loading, at its own place in the
  // file.
  const auto& names = SoundSynth::Names();
  if (std::find(names.begin(), names.end(), round.sound) == names.end())
    r["sound"].Fail("no sound is called \"" + round.sound + "\"");
  round.volume = r["volume"].Float(0, 1);
  return round;
}

// "1, 2, 3, 5 and 6": the card types whose placed cards carry units.
std::string TypesWithUnits() {
  std::vector<int> types;
  for (const UnitKind& kind : UnitKinds::All())
    if (kind.cardUnits) types.push_back(kind.type);
  // The first entry gets no separator, and that test comes before the one for the last, so a
  // single type reads "1" and not " and 1". Two types read "1 and 2".
  std::string list;
  for (size_t i = 0; i < types.size(); ++i)
    list += (i == 0 ? "" : i + 1 == types.size() ? " and " : ", ") + std::to_string(types[i]);
  return list;
}

// How near, on the ground, the formation of `design` comes to `from`.
float NearestSlot(const GameData::LevelDesign& design, Vector3 from) {
  // The start value is also the answer for a design without slots: so far away that no reach can
  // touch it. Height is left out of the distance.
  float nearest = 1e9f;
  for (const Vector3& s : design.formationSlots) {
    const Vector3 d = s - from;
    nearest = std::min(nearest, std::sqrt(d.x * d.x + d.z * d.z));
  }
  return nearest;
}

}  // namespace

// The pointer leads into cardUnits, so adding an entry may invalidate it. Read itself only tests
// it for null.
const UnitsData::CardUnit* UnitsData::ForType(int cardType) const {
  for (const CardUnit& u : cardUnits)
    if (u.type == cardType) return &u;
  return nullptr;
}

UnitsData UnitsData::Read(const DataReader& r, const GameData& game) {
  r.Keys({"rounds", "arrows", "homingRocket", "blast", "cardUnits"});
  UnitsData u;
  {
    DataReader rounds = r["rounds"];
    rounds.Keys({"rifle", "rocket", "shell", "machineGun", "arrow"});
    u.rifle = ReadRound(rounds["rifle"]);
    u.rocket = ReadRound(rounds["rocket"]);
    u.shell = ReadRound(rounds["shell"]);
    u.machineGun = ReadRound(rounds["machineGun"], true);
    u.arrow = ReadRound(rounds["arrow"]);
  }
  {
    DataReader a = r["arrows"];
    a.Keys({"copies", "aimHeight"});
    u.arrowCopies = a["copies"].Int(1, 200);
    u.arrowAimHeight = a["aimHeight"].Float(-2, 5);
  }
  {
    DataReader h = r["homingRocket"];
    h.Keys({"speed", "turnSpeed", "acceleration", "climbTime", "lookAhead"});
    u.homingRocket.speed = h["speed"].Float(1, 200);
    u.homingRocket.turnSpeed = h["turnSpeed"].Float(0, 50);
    u.homingRocket.acceleration = h["acceleration"].Float(0, 50);
    u.homingRocket.climbTime = h["climbTime"].Float(0, 5);
    u.homingRocket.lookAhead = h["lookAhead"].Float(0.1f, 20);
    // At speed 50 the rocket must look at least 50 * 0.04 = 2 units ahead.
    if (u.homingRocket.lookAhead < u.homingRocket.speed * kFastStep)
      h["lookAhead"].Fail(
          "a rocket must look at least as far ahead as it flies in a step at double speed (" +
          Fmt(u.homingRocket.speed * kFastStep) + ")");
  }
  {
    DataReader b = r["blast"];
    b.Keys({"radius", "copies"});
    u.blastRadius = b["radius"].Float(0.5f, 20);
    u.blastCopies = b["copies"].Int(1, 200);
  }

  // The board's cells: every card unit stands on one of them.
  std::vector<Vector3> cells;
  for (int n = 0; n < game.board.columns * game.board.rows; ++n)
    cells.push_back(game.board.CellCenter(n));
  // How near each design's formation comes to the board: the same for every card unit, so
  // measured once (a design may hold 2,000 slots).
  std::vector<float> boardGaps;
  for (const GameData::LevelDesign& design : game.levels) {
    // Keeps the smallest distance over all cells, so the result holds wherever on the board a card
    // is placed.
    float gap = 1e9f;
    for (const Vector3& cell : cells) gap = std::min(gap, NearestSlot(design, cell));
    boardGaps.push_back(gap);
  }

  const DataReader list = r["cardUnits"];
  const size_t n = list.Size(1, UnitKinds::Count());
  for (size_t i = 0; i < n; ++i) {
    DataReader c = list.At(i);
    c.Keys({"type", "unit", "count", "reloadTime", "reach", "rounds"});
    CardUnit cu;
    cu.type = c["type"].Int(1, static_cast<int>(game.unitTypes.size()));
    // The range above comes from the loaded unit types, not from this table, so a type can pass it
    // and still have no row here.
    const UnitKind* kind = UnitKinds::Of(cu.type);
    if (!kind || !kind->cardUnits)
      c["type"].Fail("card type " + std::to_string(cu.type) + " carries no standing units (" +
                     TypesWithUnits() + " do)");
    // An entry is added only at the end of its turn, so this finds earlier entries and never the
    // current one.
    if (u.ForType(cu.type))
      c["type"].Fail("card type " + std::to_string(cu.type) + " is listed twice");
    // Relies on Fail not returning: after a failed check above, `kind` could be null or its
    // cardUnits empty.
    const UnitKind::CardUnits& carried = *kind->cardUnits;
    cu.unit = c["unit"].String();
    if (cu.unit != carried.unit)
      c["unit"].Fail("card type " + std::to_string(cu.type) + " carries \"" + carried.unit +
                     "\" units, not \"" + cu.unit + "\"");
    // The limits come from the kind's row: type 1 allows 1 or 2 units, type 2 allows 2 or 3.
    cu.count = c["count"].Int(carried.minCount, carried.maxCount);
    cu.reloadTime = c["reloadTime"].Float(0.1f, 30);
    // Tested below against every design's gap: a reach of 10 needs a formation at least 11.5 from
    // the nearest cell.
    cu.reach = c["reach"].Float(2, 200);
    // A kind that fires rounds needs 1 to 60 of them; for one that does not, such as the flame
    // unit, the only accepted value is 0.
    cu.rounds = c["rounds"].Int(carried.firesRounds ? 1 : 0, carried.firesRounds ? 60 : 0);
    // Nothing standing in formation may be in reach of any cell, on any design.
    for (size_t d = 0; d < game.levels.size(); ++d)
      if (boardGaps[d] < cu.reach + kFormationMargin)
        c["reach"].Fail("a reach of " + Fmt(cu.reach) + " touches the formation of level design " +
                        std::to_string(d + 1) + " from the board; the formation must stand " +
                        Fmt(kFormationMargin) + " beyond it");
    u.cardUnits.push_back(cu);
  }
  // Together with the duplicate check this leaves exactly one entry for each kind that carries
  // units, so a null from ForType means that the type carries none.
  for (const UnitKind& kind : UnitKinds::All())
    if (kind.cardUnits && !u.ForType(kind.type))
      list.Fail("card type " + std::to_string(kind.type) + " has no entry");

  return u;
}
