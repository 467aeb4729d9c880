/*
 * Writes level starts and ends to a log file that is opened once and kept open. Open does the work
 * that can fail and hands a finished descriptor to the private constructor, so a sink that exists
 * has a regular file behind it until its destructor closes it. Each event method builds one
 * object, dumps it to text and passes it to Append, which makes a single write and leaves the
 * result in lastError for the caller to ask for.
 */
#include "platform/analytics/JsonLinesAnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/PrintableText.h"

namespace fs = std::filesystem;

std::string DefaultAnalyticsPath(const std::string& storePath) {
  return (fs::path(storePath).parent_path() / "analytics.jsonl").string();
}

static double WallClock() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Whole milliseconds are divided by 1000.0, so 1718000000125 ms becomes 1718000000.125.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) /
         1000.0;
}

std::unique_ptr<JsonLinesAnalyticsSink> JsonLinesAnalyticsSink::Open(const std::string& path,
                                                                     std::string* error,
                                                                     Clock clock) {
  std::error_code ec;
  fs::path directory = fs::path(path).parent_path();
  // A bare file name has an empty parent path and needs no directory. Whatever code is_directory
  // leaves in ec, create_directories sets it anew, so the test below judges the creation alone.
  if (!directory.empty() && !fs::is_directory(directory, ec)) {
    fs::create_directories(directory, ec);
    if (ec) {
      if (error)
        *error = PrintableText(path) + ": cannot create directory " +
                 PrintableText(directory.string()) + ": " + ec.message();
      return nullptr;
    }
  }
  // Opened as the data files are: a FIFO in its place would block the start-up until a reader
  // came, and a link would append to whatever file it names.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                  0644);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int e = errno;
    if (error)
      *error = PrintableText(path) + ": cannot open analytics log: " +
               (e == ELOOP ? std::string("a symbolic link, not a regular file") : std::strerror(e));
    return nullptr;
  }
  struct stat st {};
  // The type is read from the open descriptor, not the path, so it describes the very file that
  // will be written. A FIFO that already has a reader gets past open and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = PrintableText(path) + ": cannot open analytics log: not a regular file";
    return nullptr;
  }
  return std::unique_ptr<JsonLinesAnalyticsSink>(
      new JsonLinesAnalyticsSink(path, fd, clock ? clock : WallClock));
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path, int fd, Clock clock)
    : path(std::move(path)), fd(fd), clock(clock) {}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
  ::close(fd);
}

void JsonLinesAnalyticsSink::LevelStarted(const std::string& levelName) {
  // The ordered kind keeps keys as inserted; the plain one would sort them by name.
  nlohmann::ordered_json event;
  event["event"] = "level_started";
  event["level"] = levelName;
  event["time"] = clock();
  // Bytes that are not UTF-8 become U+FFFD instead of throwing inside frame logic.
  Append(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalyticsSink::LevelFinished(bool completed, int score,
                                           const std::string& levelName) {
  nlohmann::ordered_json event;
  event["event"] = "level_finished";
  event["level"] = levelName;
  event["completed"] = completed;
  event["score"] = score;
  event["time"] = clock();
  Append(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalyticsSink::Append(const std::string& line) {
  // The newline joins the record before the write, so a line and its end go out in one call.
  std::string record = line + '\n';
  // O_APPEND puts every write at the current end, so lines from two runs never interleave.
  ssize_t written = ::write(fd, record.data(), record.size());
  if (written == static_cast<ssize_t>(record.size())) {
    lastError.clear();
  } else {
    lastError = PrintableText(path) + ": cannot append analytics event: " +
                (written < 0 ? std::strerror(errno) : "short write");
  }
}
