#pragma once
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsSink.h"

// Keeps every event in order, for tests that check what the game reported.
class MemoryAnalyticsSink : public AnalyticsSink {
 public:
  enum class Kind { LevelStarted, LevelFinished };
  struct Event {
    Kind kind = Kind::LevelStarted;
    std::string levelName;
    // Only meaningful for LevelFinished.
    bool completed = false;
    int score = 0;
    bool operator==(const Event&) const = default;
  };

  void LevelStarted(const std::string& levelName) override;
  void LevelFinished(bool completed, int score, const std::string& levelName) override;

  std::vector<Event> events;
};
