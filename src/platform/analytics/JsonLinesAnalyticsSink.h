#pragma once
#include <memory>
#include <string>

#include "platform/analytics/AnalyticsSink.h"

// analytics.jsonl in the directory of the progress store file.
std::string DefaultAnalyticsPath(const std::string& storePath);

// Appends one JSON object per event to a file, for example
//   {"event":"level_started","level":"3","time":1718000000.125}
//   {"event":"level_finished","level":"3","completed":true,"score":0,"time":1718000042.5}
// "time" is seconds since the Unix epoch. Each event reaches the file with one append call, so
// nothing waits in a buffer when the process dies. Nothing leaves the machine.
class JsonLinesAnalyticsSink : public AnalyticsSink {
 public:
  using Clock = double (*)();

  // Opens path for appending, creating the file and its directory when missing. Null, with one
  // line naming the file in *error, when it cannot be opened. clock defaults to the wall clock.
  static std::unique_ptr<JsonLinesAnalyticsSink> Open(const std::string& path, std::string* error,
                                                      Clock clock = nullptr);
  ~JsonLinesAnalyticsSink() override;
  JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
  JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

  void LevelStarted(const std::string& levelName) override;
  void LevelFinished(bool completed, int score, const std::string& levelName) override;

  // Why the last event could not be written; empty after one that was. A lost analytics line
  // never stops the game.
  const std::string& LastError() const { return lastError; }
  const std::string& Path() const { return path; }

 private:
  JsonLinesAnalyticsSink(std::string path, int fd, Clock clock);
  void Append(const std::string& line);

  std::string path;
  int fd = -1;
  Clock clock;
  std::string lastError;
};
