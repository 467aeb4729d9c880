/*
 * Forwards level events to the sink set last, kept in one pointer shared by the whole program and
 * read afresh on each report.
 */
#include "platform/analytics/Analytics.h"

#include "platform/analytics/AnalyticsSink.h"

static AnalyticsSink* currentSink = nullptr;

void Analytics::SetSink(AnalyticsSink* sink) {
  currentSink = sink;
}

AnalyticsSink* Analytics::Sink() {
  return currentSink;
}

void Analytics::LevelStarted(const std::string& levelName) {
  if (currentSink) currentSink->LevelStarted(levelName);
}

void Analytics::LevelFinished(bool completed, int score, const std::string& levelName) {
  if (currentSink) currentSink->LevelFinished(completed, score, levelName);
}
