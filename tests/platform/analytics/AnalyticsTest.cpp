/*
 * Checks that analytics events reach their sink and that the file sink writes them as JSON, one
 * object to a line. Each file test works in its own temporary directory, opens a sink on a path
 * there, sends events and then reads the file back separately. A fixed clock makes the written
 * times predictable. The last tests cover the default log path and the global forwarding, which
 * uses whichever sink is currently set.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/analytics/MemoryAnalyticsSink.h"

namespace fs = std::filesystem;

// The quarter second has an exact binary form, so the number prints the same each time and a whole
// line can be compared as text.
static double FixedClock() {
  return 1718000000.25;
}

class JsonLinesAnalyticsSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so the directory name may only be taken from the
    // string after the call.
    std::string pattern = (fs::temp_directory_path() / "analytics-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = (dir / "analytics.jsonl").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Opens the file afresh on each call, so it sees only what has really reached the file and
  // nothing still buffered in the sink.
  std::vector<std::string> Lines() const {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<JsonLinesAnalyticsSink> OpenOrFail(JsonLinesAnalyticsSink::Clock clock) {
    std::string error;
    auto sink = JsonLinesAnalyticsSink::Open(path, &error, clock);
    // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
    // here and callers must check the pointer before using it.
    EXPECT_NE(sink, nullptr) << error;
    return sink;
  }

  fs::path dir;
  std::string path;
};

TEST_F(JsonLinesAnalyticsSinkTest, WritesOneObjectPerEventAndAppendsAcrossReopen) {
  {
    auto sink = OpenOrFail(FixedClock);
    ASSERT_TRUE(sink);
    sink->LevelStarted("3");
    // Each event is in the file as soon as the call returns, with the sink still open.
    EXPECT_EQ(Lines().size(), 1u);
    sink->LevelFinished(true, 0, "3");
  }
  {
    // A null clock makes the sink use real time. The first sink was closed at the end of its
    // block, so this open has to append to an existing file.
    auto sink = OpenOrFail(nullptr);
    ASSERT_TRUE(sink);
    sink->LevelFinished(false, 7, "4");
    EXPECT_EQ(sink->LastError(), "");
  }
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Compared as text, which also pins the key order and spacing. The next line is compared as
  // parsed JSON, where order does not matter.
  EXPECT_EQ(lines[0], R"({"event":"level_started","level":"3","time":1718000000.25})");
  EXPECT_EQ(nlohmann::json::parse(lines[1]),
            nlohmann::json::parse(R"({"event":"level_finished","level":"3","completed":true,
                                     "score":0,"time":1718000000.25})"));
  nlohmann::json last = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(last["event"], "level_finished");
  EXPECT_EQ(last["completed"], false);
  EXPECT_EQ(last["score"], 7);
  EXPECT_EQ(last["level"], "4");
  // The wall clock: seconds since the epoch, so any run after 2024 reads above this.
  EXPECT_GT(last["time"].get<double>(), 1.7e9);
}

TEST_F(JsonLinesAnalyticsSinkTest, LevelNamesAreEscaped) {
  const std::vector<std::string> names = {"say \"hi\"", "back\\slash", "two\nlines", "tab\there",
                                          "bad utf8 \xFF"};
  {
    auto sink = OpenOrFail(FixedClock);
    ASSERT_TRUE(sink);
    for (const std::string& name : names) sink->LevelStarted(name);
  }
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), names.size());
  // Stops before the last name, which does not come back as it went in: its stray byte 0xFF is
  // replaced by U+FFFD, written as EF BF BD.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    EXPECT_EQ(nlohmann::json::parse(lines[i])["level"], names[i]) << lines[i];
  }
  // Bytes that are not UTF-8 are replaced, not allowed to break the line or throw.
  EXPECT_EQ(nlohmann::json::parse(lines.back())["level"], "bad utf8 \xEF\xBF\xBD");
}

TEST_F(JsonLinesAnalyticsSinkTest, UnopenablePathIsReportedByName) {
  // A directory at the log's own path makes the open fail whatever the user's permissions.
  fs::create_directory(path);
  std::string error;
  EXPECT_EQ(JsonLinesAnalyticsSink::Open(path, &error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

// Something other than a regular file where the log goes: the sink is not opened (the game
// plays without analytics), nothing blocks and nothing is written through it.
TEST_F(JsonLinesAnalyticsSinkTest, AFifoOrALinkInItsPlaceIsRefusedAndLeftAlone) {
  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "kept\n";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  // A reader is there, so a plain open would succeed (and one without a reader would hang).
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_symlink(target, dir / "link");
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {{"fifo", "not a regular file"}, {"link", "a symbolic link, not a regular file"}};
  for (const auto& c : cases) {
    const std::string at = (dir / c.name).string();
    std::string error;
    auto sink = JsonLinesAnalyticsSink::Open(at, &error, FixedClock);
    // Should a sink be opened after all, this event would turn up in the fifo or the link's target
    // and fail the checks below.
    if (sink) sink->LevelStarted("1");
    EXPECT_EQ(sink, nullptr) << c.name;
    EXPECT_EQ(error, at + ": cannot open analytics log: " + c.problem);
  }
  char byte;
  // A read gives 0 when no writer holds the fifo and -1 when one does but has sent nothing. Only a
  // 1 would mean that a byte got through.
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The target still holds just its first text, so the link was neither followed for writing nor
  // used to empty the file.
  EXPECT_EQ(text, "kept\n");
}

// Only the file name is swapped. A store path without a directory gives a bare file name, with no
// slash put in front.
TEST(DefaultAnalyticsPathTest, SitsBesideTheStore) {
  EXPECT_EQ(DefaultAnalyticsPath("/home/p/.local/share/legion-launch/progress.db"),
            "/home/p/.local/share/legion-launch/analytics.jsonl");
  EXPECT_EQ(DefaultAnalyticsPath("progress.db"), "analytics.jsonl");
}

TEST(AnalyticsTest, ForwardsToTheCurrentSinkAndIgnoresEventsWithoutOne) {
  Analytics::SetSink(nullptr);
  Analytics::LevelStarted("1");  // no sink: nothing to reach, nothing to crash

  MemoryAnalyticsSink sink;
  Analytics::SetSink(&sink);
  EXPECT_EQ(Analytics::Sink(), &sink);
  Analytics::LevelStarted("2");
  Analytics::LevelFinished(false, 0, "2");
  Analytics::SetSink(nullptr);
  // Sent after the sink is detached, so it must be missing from the expected list.
  Analytics::LevelFinished(true, 0, "2");

  using Kind = MemoryAnalyticsSink::Kind;
  // A start event carries no result, so its completed flag and score stay at false and 0.
  std::vector<MemoryAnalyticsSink::Event> expected = {{Kind::LevelStarted, "2", false, 0},
                                                      {Kind::LevelFinished, "2", false, 0}};
  EXPECT_EQ(sink.events, expected);
}
