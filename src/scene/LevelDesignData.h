#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/GameData.h"

class DataReader;

// The level designs, one file each in data/levels/: 01.json, 02.json ... with no gap, so a
// design is added by adding its file and the number of designs is the number of files. A file
// holds everything about its design: coins, waves, theme, camera, formation, the enemies'
// strength, its cars and base, its emplacements and its mine places.
namespace LevelDesignData {

// The folder of the design files inside a data directory.
constexpr const char* kFolder = "levels";
// Past the last design the levels cycle through the last ten, so ten is the least.
constexpr size_t kMinDesigns = 10;
constexpr size_t kMaxDesigns = 200;

struct File {
  std::string name;  // as errors name it: "<directory>/levels/07.json"
  nlohmann::json json;
};

// Lists and parses the design files of `directory`, in design order. A missing number, a file
// not named for its number, or too few or too many designs is a DataError.
std::vector<File> ParseAll(const std::string& directory);

// Reads one design (`index` counted from 0) against the shared tables of levels.json already in
// `data`.
GameData::LevelDesign Read(const DataReader& r, size_t index, const GameData& data,
                           const std::map<std::string, GameData::CameraPose>& poses,
                           Vector3 formationOrigin);

// The checks that need the card units of units.json as well: no car of the design waits within
// reach of the board or of the design's own emplacements.
void CheckCarsOutOfReach(const DataReader& r, const GameData& data, size_t index);

}  // namespace LevelDesignData
