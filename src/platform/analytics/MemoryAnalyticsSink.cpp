/*
 * Keeps reported events in memory in arrival order; a start is stored with completed false and
 * score 0.
 */
#include "platform/analytics/MemoryAnalyticsSink.h"

void MemoryAnalyticsSink::LevelStarted(const std::string& levelName) {
  events.push_back({Kind::LevelStarted, levelName, false, 0});
}

void MemoryAnalyticsSink::LevelFinished(bool completed, int score, const std::string& levelName) {
  events.push_back({Kind::LevelFinished, levelName, completed, score});
}
