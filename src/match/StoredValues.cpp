/*
 * Reads each progress key through PlayerPrefs::GetIntInRange with that key's own bounds and
 * default, so callers get a playable number without checking it themselves.
 */
#include "match/StoredValues.h"

#include <algorithm>
#include <climits>

#include "platform/store/PlayerPrefs.h"

int StoredValues::Level(int missing) {
  return PlayerPrefs::GetIntInRange("currentLevel", 1, kHighestLevel, missing);
}

int StoredValues::UpgradeLevel(int type) {
  return PlayerPrefs::GetIntInRange("upgradeLevels" + std::to_string(type), 0, kHighestUpgradeLevel,
                                    0);
}

int StoredValues::Money(int missing) {
  return PlayerPrefs::GetIntInRange("moneyCount", 0, INT_MAX, missing);
}

int StoredValues::Gems(int missing) {
  return PlayerPrefs::GetIntInRange("gemCount", 0, INT_MAX, missing);
}

int StoredValues::SkillLevel(int lastSkill) {
  // Capping at INT_MAX - 1 keeps last + 1 from overflowing, and the floor of 0 keeps the range at
  // least 1 to 1. With 36 skills the range is 1 to 37, where 37 means every skill is bought.
  const int last = std::clamp(lastSkill, 0, INT_MAX - 1);
  return PlayerPrefs::GetIntInRange("skillLevel", 1, last + 1, 1);
}

int StoredValues::LostCount() {
  return PlayerPrefs::GetIntInRange("lostCount", 0, INT_MAX, 0);
}

int StoredValues::Flag(const std::string& key, int missing) {
  return PlayerPrefs::GetIntInRange(key, 0, 1, missing);
}

int StoredValues::HordeBest() {
  return PlayerPrefs::GetIntInRange("hordeBest", 0, kHighestHordeWave, 0);
}
