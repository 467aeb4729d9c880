#pragma once
#include <string>

#include "match/HordeRules.h"

// Reads data/horde.json into the horde's rules. Throws DataError naming the file, the place
// and the problem.
namespace HordeData {
HordeRules Read(const std::string& file);
}  // namespace HordeData
