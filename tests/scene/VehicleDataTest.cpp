/*
 * Checks the car, base and prop values of the designer data from two sides. The first tests read
 * the data the game itself uses and look at where cars stand in each design and what props each
 * theme offers. The rest is driven by a table whose rows hold a JSON pointer, a new value and a
 * piece of the expected message. For each row the fixture makes a fresh copy of the data
 * directory, and the test changes one place in vehicles.json, loads the copy and searches the
 * error text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "scene/DataError.h"
#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

const GameData& Shipped() {
  return GameData::Current();
}

TEST(VehicleDataShipped, CarsComeFromTheSixthDesignOnAFewAtATimeAheadOfTheFormation) {
  const GameData& d = Shipped();
  int withBase = 0;
  for (size_t i = 0; i < d.levels.size(); ++i) {
    SCOPED_TRACE("design " + std::to_string(i + 1));
    const auto& cars = d.levels[i].vehicles;
    if (i + 1 < 6) {
      EXPECT_TRUE(cars.empty());
    } else {
      EXPECT_GE(cars.size(), 1u);
      EXPECT_LE(cars.size(), 4u);
    }
    // The front is the smallest z of the slots. The start value lies far beyond the field, so the
    // first slot replaces it.
    float front = 1e9f;
    for (const Vector3& s : d.levels[i].formationSlots) front = std::min(front, s.z);
    for (const Vector3& c : cars) {
      // Ahead of every slot, beside the field of battle (out of the card units' reach while the
      // player sets up), on the ground like a foot soldier.
      EXPECT_LT(c.z, front);
      EXPECT_LT(std::fabs(c.x), 50);
      EXPECT_EQ(c.y, 1);
    }
    withBase += d.levels[i].hasBase ? 1 : 0;
  }
  EXPECT_GT(withBase, 0);
}

TEST(VehicleDataShipped, EveryThemeHasBreakableProps) {
  const GameData& d = Shipped();
  // One index walks both lists below, so their sizes must match before the loop starts.
  ASSERT_EQ(d.vehicles.themes.size(), d.themes.size());
  for (size_t t = 0; t < d.themes.size(); ++t) {
    SCOPED_TRACE(d.themes[t].name);
    const VehicleData::ThemeProps& tp = d.vehicles.themes[t];
    EXPECT_GT(tp.count, 0);
    bool breakable = false;
    // A theme lists its props as indices into propKinds. One kind that can be hit is enough, and a
    // theme with no kinds fails.
    for (int k : tp.kinds) breakable = breakable || !d.vehicles.propKinds[k].unhittable;
    EXPECT_TRUE(breakable);
  }
}

// A copy of the shipped data in which vehicles.json is changed at one place per case.
class VehicleDataErrors
    : public ::testing::TestWithParam<std::tuple<const char*, nlohmann::json, const char*>> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-vehicles-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real directory
    // afterwards and each case works in its own.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(fs::path(LEGION_SOURCE_DIR) / "data", dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(VehicleDataErrors, NameFilePlaceAndProblem) {
  const auto& [pointer, value, expected] = GetParam();
  const fs::path file = dir / "vehicles.json";
  nlohmann::json j;
  std::ifstream(file) >> j;
  // A null value stands for "remove this key": for /vehicle/turnSpeed the parent is /vehicle and
  // the key erased is turnSpeed. Any other value is written at the pointer, and a key that is not
  // there yet is created, which is how the unknown key "spead" gets in.
  if (value.is_null())
    j[nlohmann::json::json_pointer(pointer).parent_pointer()].erase(
        nlohmann::json::json_pointer(pointer).back());
  else
    j[nlohmann::json::json_pointer(pointer)] = value;
  std::ofstream(file) << j.dump(2);
  // Stays empty when the load succeeds, so both searches below fail and a bad value that was
  // accepted does not pass unnoticed.
  std::string message;
  try {
    GameData::LoadFrom(dir.string());
  } catch (const DataError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find(expected), std::string::npos) << message;
}

using nlohmann::json;
// The place reported is not always the place changed. A loseRange of 40 is reported at
// sensorRadius, a missing or unknown key at its parent object, and a bad field corner at
// /props/field. Limits may also follow from the changed value: a patrolRadius of 20 puts points at
// most 2 * 20 = 40 apart, the number in its message.
INSTANTIATE_TEST_SUITE_P(
    Table, VehicleDataErrors,
    ::testing::Values(
        std::make_tuple("/vehicle/health", json(0), "/vehicle/health: expected a number from 1"),
        std::make_tuple("/vehicle/coins", json("many"), "/vehicle/coins: expected an integer"),
        std::make_tuple("/vehicle/speed", json(5), "/vehicle/speed: expected a number"),
        std::make_tuple("/vehicle/fireRange", json(2),
                        "/vehicle/fireRange: must not be below closeRange"),
        std::make_tuple("/vehicle/loseRange", json(40),
                        "/vehicle/sensorRadius: the car would see soldiers"),
        std::make_tuple("/vehicle/bulletSpeed", json(400),
                        "/vehicle/bulletSpeed: a bullet this fast"),
        std::make_tuple("/vehicle/spead", json(1), "/vehicle: unknown key \"spead\""),
        std::make_tuple("/vehicle/turnSpeed", json(nullptr), "/vehicle: missing key \"turnSpeed\""),
        std::make_tuple("/vehicle/patrolPoints", json(1),
                        "/vehicle/patrolPoints: a patrol needs 0 or at least 2 points"),
        std::make_tuple("/vehicle/patrolRadius", json(20),
                        "/vehicle/patrolRadius: patrol points stand 40 or less apart"),
        std::make_tuple("/vehicle/stoppingDistance", json(25),
                        "/vehicle/stoppingDistance: a patrolling car must stop short"),
        std::make_tuple("/base/health", json(-3), "/base/health: expected a number from 1"),
        std::make_tuple("/base/siegeDelay", json(0), "/base/siegeDelay: expected a number from 1"),
        std::make_tuple("/base/raiders", json(nullptr), "/base: missing key \"raiders\""),
        std::make_tuple("/props/kinds/0/kind", json("statue"),
                        "/props/kinds/0/kind: unknown prop kind \"statue\""),
        std::make_tuple("/props/kinds/1/kind", json("crate"),
                        "/props/kinds/1/kind: prop kind \"crate\" is listed twice"),
        std::make_tuple("/props/themes/2/kinds/0", json("tree"),
                        "/props/themes/2/kinds/0: no prop kind \"tree\""),
        std::make_tuple("/props/field/min", json::array({30, 30}),
                        "/props/field: \"min\" must lie below \"max\""),
        std::make_tuple("/props/themes/0/count", json(500),
                        "/props/themes/0/count: expected an integer from 0 to 60")));

}  // namespace
