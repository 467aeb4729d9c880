#include "scene/DifficultyData.h"

#include "scene/DataReader.h"

namespace {

std::vector<float> ReadCurve(const DataReader& list, int designs, float minimum, float maximum) {
  // One value per design: a missing one would leave a design at an unplanned strength.
  const size_t n = list.Size(static_cast<size_t>(designs), static_cast<size_t>(designs));
  std::vector<float> values;
  for (size_t i = 0; i < n; ++i) values.push_back(list.At(i).Float(minimum, maximum));
  return values;
}

}  // namespace

DifficultyData DifficultyData::Read(const std::string& file, int designs) {
  const nlohmann::json j = DataReader::ParseFile(file);
  DataReader r(file, j);
  r.Keys({"enemyHealth", "killCoins", "enemyDamage"});
  DifficultyData d;
  // Below a tenth an enemy dies to any touch; above ten times no army the board holds can win.
  d.enemyHealth = ReadCurve(r["enemyHealth"], designs, 0.1f, 10);
  // A kill may pay nothing, never more than three times its kind's coins.
  d.killCoins = ReadCurve(r["killCoins"], designs, 0, 3);
  // Past five times a single enemy cuts a fresh soldier down in a strike or two.
  d.enemyDamage = ReadCurve(r["enemyDamage"], designs, 0.1f, 5);
  return d;
}
