// A replay checks what it reproduces: it refuses a start that differs from the recording's
// (seed, levels, data, the stored level) before it plays, and stops at the first state check
// that fails, naming the frame and what differed. An old record without checks still plays.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ReplayCheck : public ::testing::Test {
 protected:
  // One recorded level for the whole suite: level 1 on a fresh store, seed 3.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "legion-e2e-replay-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const Outcome made = Legion("--headless --autoplay --levels 1-1 --seed 3 --store '" +
                                (dir / "played.db").string() + "' --record '" + Record() + "'");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void TearDown() override {
    for (const char* name :
         {"fresh.db", "fresh.db.lock", "analytics.jsonl", "fresh.db-wal", "fresh.db-shm"})
      fs::remove(dir / name);
  }

  static std::string Record() { return (dir / "run.rec").string(); }
  static std::string Fresh() { return (dir / "fresh.db").string(); }

  static Outcome Legion(const std::string& args) {
    const std::string cmd = "'" + kBinary + "' " + args + " > '" + (dir / "out").string() +
                            "' 2> '" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(dir / "out");
    r.err = ReadAll(dir / "err");
    return r;
  }

  static inline fs::path dir;
};

TEST_F(ReplayCheck, TheSameStartPlaysEveryCheckCleanly) {
  const Outcome r = Legion("--headless --replay '" + Record() + "' --store '" + Fresh() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("level 1: "), std::string::npos) << r.out;
}

// The hash log of a replay holds one digest per frame, and at every check frame the digest the
// record holds; the dumped frame's objects follow its line, by name.
TEST_F(ReplayCheck, TheHashLogHoldsEveryFramesDigestAndTheDumpedFramesObjects) {
  const std::string log = (dir / "hash.log").string();
  const Outcome r = Legion("--headless --replay '" + Record() + "' --store '" + Fresh() +
                           "' --hash-log '" + log + "' --dump-frame 119");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<int64_t, std::string> digests;  // frame -> "poses health wallet random", as numbers
  std::vector<std::string> dumped;         // the lines after frame 119's
  int64_t lastFrame = -1;
  std::istringstream lines(ReadAll(log));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (std::isdigit(static_cast<unsigned char>(line[0]))) {
      int64_t frame;
      uint64_t part;
      fields >> frame;
      EXPECT_EQ(frame, lastFrame + 1) << line;
      lastFrame = frame;
      std::string parts;
      while (fields >> std::hex >> part) parts += std::to_string(part) + " ";
      digests[frame] = parts;
    } else if (lastFrame == 119) {
      dumped.push_back(line);
    }
  }
  std::istringstream record(ReadAll(Record()));
  int64_t frames = 0, checks = 0;
  for (std::string line; std::getline(record, line);) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "frames") fields >> frames;
    if (word != "check") continue;
    int64_t frame;
    uint64_t part;
    fields >> frame;
    std::string parts;
    while (fields >> std::hex >> part) parts += std::to_string(part) + " ";
    EXPECT_EQ(digests[frame], parts) << "frame " << frame;
    ++checks;
  }
  EXPECT_EQ(lastFrame + 1, frames);
  EXPECT_GT(checks, 10);
  ASSERT_FALSE(dumped.empty());
  EXPECT_EQ(dumped.front().rfind("pose 0 ", 0), 0u) << dumped.front();
  EXPECT_TRUE(std::any_of(dumped.begin(), dumped.end(), [](const std::string& l) {
    return std::regex_match(l, std::regex("health [0-9]+ .+ [0-9a-f]{8}"));
  }));
}

struct StartCase {
  const char* name;
  std::string args;     // besides --headless --replay; PLAYED, FRESH and DATA name the files
  std::string problem;  // after "legion: <record>: "
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class ReplayStart : public ReplayCheck, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ReplayStart, ADifferentStartIsRefusedBeforeItPlays) {
  std::string args = GetParam().args, problem = GetParam().problem;
  for (const auto& [marker, value] :
       {std::pair<std::string, std::string>{"PLAYED", (dir / "played.db").string()},
        {"FRESH", Fresh()},
        {"DATA", (dir / "data").string()}}) {
    for (std::string* text : {&args, &problem})
      for (size_t at; (at = text->find(marker)) != std::string::npos;)
        text->replace(at, marker.size(), value);
  }
  if (GetParam().args.find("DATA") != std::string::npos) {
    // The shipped data with one level's coins changed.
    fs::remove_all(dir / "data");
    fs::copy(GameData::DefaultDirectory(), dir / "data", fs::copy_options::recursive);
    const fs::path file = dir / "data" / "levels" / "01.json";
    nlohmann::json design;
    std::ifstream(file) >> design;
    design["coins"] = design["coins"].get<int>() + 1;
    std::ofstream(file) << design.dump(2);
  }
  const Outcome r = Legion("--headless --replay '" + Record() + "' " + args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "legion: " + Record() + ": " + problem + "\n");
  EXPECT_EQ(r.out, "") << "the replay should not have played";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayStart,
    ::testing::Values(StartCase{"StoreAtAnotherLevel", "--store 'PLAYED'",
                                "recorded on a store at level 0, this one is at level 2"},
                      StartCase{"OtherSeed", "--seed 4 --store 'FRESH'",
                                "recorded with --seed 3, not 4"},
                      StartCase{"OtherLevels", "--levels 2-3 --store 'FRESH'",
                                "recorded with --levels 1-1, not 2-3"},
                      StartCase{"OtherData", "--data 'DATA' --store 'FRESH'",
                                "recorded on other data than DATA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayCheck, AChangedStateIsFoundAtItsCheckAndNamed) {
  // The second check's recorded health is changed: the replay plays the first second cleanly
  // and stops at frame 119.
  std::string text = ReadAll(Record());
  const size_t at = text.find("check 119 ");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
  std::istringstream fields(text.substr(at, text.find('\n', at) - at));
  std::string word, frame, poses, health, wallet, random;
  fields >> word >> frame >> poses >> health >> wallet >> random;
  const std::string changed =
      "check 119 " + poses + " " + (health == "1" ? "2" : "1") + " " + wallet + " " + random;
  text.replace(at, text.find('\n', at) - at, changed);
  const std::string tampered = (dir / "tampered.rec").string();
  std::ofstream(tampered) << text;
  const Outcome r = Legion("--headless --replay '" + tampered + "' --store '" + Fresh() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "legion: replay differs from the recording at frame 119: its health differ\n");
  EXPECT_NE(r.out.find("legion: ran 120 frames"), std::string::npos) << r.out;
}

TEST_F(ReplayCheck, AnOldRecordWithoutChecksPlaysWithANote) {
  // The same input as a record of the first version: no data, store-level or check lines.
  std::istringstream in(ReadAll(Record()));
  std::string old;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("data ", 0) == 0 || line.rfind("store-level ", 0) == 0 ||
        line.rfind("check ", 0) == 0)
      continue;
    if (line == "legion-input 2") line = "legion-input 1";
    old += line + "\n";
  }
  const std::string path = (dir / "old.rec").string();
  std::ofstream(path) << old;
  // Nothing is compared, and the note says so.
  const Outcome r = Legion("--headless --replay '" + path + "' --store '" + Fresh() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "legion: " + path +
                       ": a record of version 1 holds no state checks: this replay is unchecked\n");
}

}  // namespace
