#pragma once
#include <string>

class AnalyticsSink;

// The one sink game code reports to, set by the host at start-up. Without a sink the events go
// nowhere, so scenes built in tests need no analytics at all. The sink is not owned: whoever
// sets it keeps it alive until it is replaced or cleared with SetSink(nullptr).
class Analytics {
 public:
  static void SetSink(AnalyticsSink* sink);
  static AnalyticsSink* Sink();
  static void LevelStarted(const std::string& levelName);
  static void LevelFinished(bool completed, int score, const std::string& levelName);
};
