#pragma once
#include <string>

// Where the game reports level starts and ends. The game only ever sends these two events; the
// level name is the level number in decimal.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void LevelStarted(const std::string& levelName) = 0;
  virtual void LevelFinished(bool completed, int score, const std::string& levelName) = 0;
};
