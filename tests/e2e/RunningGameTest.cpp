// The game binary as other programs meet it while it runs: a second game started on the same
// store, a game killed outright, and the signals of a logout, a window manager or Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/ProgressStore.h"
#include "support/NeedsGl.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

class RunningGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-e2e-running-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    store = (dir / "progress.db").string();
  }
  void TearDown() override {
    for (pid_t pid : started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }

  // Starts the game with its stdout and stderr in <dir>/<name>.out and .err.
  pid_t Start(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), kBinary);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = (dir / (name + ".out")).string();
    const std::string err = (dir / (name + ".err")).string();
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, kBinary.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(rc, 0);
    if (rc == 0) started.push_back(pid);
    return pid;
  }

  // The exit status, or 128 + the signal that ended it.
  int Wait(pid_t pid) {
    int raw = 0;
    EXPECT_EQ(::waitpid(pid, &raw, 0), pid);
    std::erase(started, pid);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

  std::string Read(const std::string& file) const {
    std::ifstream in(dir / file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Waits until the first game holds the store: it takes the lock before it makes the file.
  bool WaitForStore() const {
    for (int i = 0; i < 2000; ++i) {
      if (fs::exists(store)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Waits until the game's stdout holds `text`.
  bool WaitForOutput(const std::string& name, const std::string& text) const {
    for (int i = 0; i < 6000; ++i) {
      if (Read(name + ".out").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  int Stored(const std::string& key) const {
    std::string error;
    auto s = ProgressStore::Open(store, &error);
    EXPECT_TRUE(s) << error;
    return s ? s->GetInt(key, -1) : -1;
  }

  std::vector<std::string> Bot(const std::string& levels) const {
    return {"--headless", "--autoplay", "--levels", levels, "--seed", "1", "--store", store};
  }

  fs::path dir;
  std::string store;
  std::vector<pid_t> started;
};

TEST_F(RunningGameTest, ASecondGameOnTheSameStoreIsToldAtOnceAndWritesNothing) {
  const pid_t first = Start("first", Bot("1-3"));
  ASSERT_TRUE(WaitForStore());
  const pid_t second = Start("second", Bot("1-2"));
  EXPECT_EQ(Wait(second), 1);
  EXPECT_EQ(
      Read("second.err"),
      "legion: " + store + ": progress in use by another game (it holds " + store + ".lock)\n");
  EXPECT_EQ(Read("second.out"), "");
  ASSERT_EQ(Wait(first), 0) << Read("first.out") << Read("first.err");
  // The first game's progress is whole: three levels won from level 1.
  EXPECT_NE(Read("first.out").find("level 3: won"), std::string::npos) << Read("first.out");
  EXPECT_EQ(Stored("currentLevel"), 4);
}

TEST_F(RunningGameTest, AGameKilledOutrightDoesNotBlockTheNextStart) {
  const pid_t killed = Start("killed", Bot("1-2"));
  ASSERT_TRUE(WaitForStore());
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  EXPECT_EQ(Wait(killed), 128 + SIGKILL);
  const pid_t next = Start("next", Bot("1-1"));
  EXPECT_EQ(Wait(next), 0) << Read("next.err");
  EXPECT_NE(Read("next.out").find("level 1: won"), std::string::npos) << Read("next.out");
}

struct StopCase {
  int signal;
  const char* name;
};

class StopSignalTest : public RunningGameTest, public ::testing::WithParamInterface<StopCase> {};

// The signal ends the run at a frame boundary: the store is flushed, the run says so, prints
// its last line and exits 0, with the progress made before the signal kept.
TEST_P(StopSignalTest, SavesAtTheNextFrameAndExitsZero) {
  const StopCase& c = GetParam();
  const pid_t game = Start("game", Bot("1-3"));
  ASSERT_TRUE(WaitForOutput("game", "level 1: won"));
  ASSERT_EQ(::kill(game, c.signal), 0);
  EXPECT_EQ(Wait(game), 0) << Read("game.err");
  const std::string out = Read("game.out");
  const std::string said = std::string("legion: ") + c.name + ": progress saved, closing\n";
  EXPECT_NE(out.find(said), std::string::npos) << out;
  EXPECT_EQ(out.compare(out.rfind('\n', out.size() - 2) + 1, 12, "legion: ran "), 0) << out;
  EXPECT_EQ(Read("game.err"), "");
  EXPECT_GE(Stored("currentLevel"), 2);
}

// The window closed the same way: a logout's SIGHUP, which SDL itself does not turn into a
// quit, ends the frame loop, and the game saves and exits 0.
TEST_F(RunningGameTest, AWindowClosedByASignalSavesAndExitsZero) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const pid_t game = Start("window", {"--autoplay", "--levels", "1-3", "--store", store});
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  // The window prints its GL context's description once it is open; a few frames later it
  // is closed.
  if (!WaitForOutput("window", "legion: ")) {
    ::kill(game, SIGKILL);
    Wait(game);
    NO_GL_HERE("the window did not open: " << Read("window.err"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(::kill(game, SIGHUP), 0);
  EXPECT_EQ(Wait(game), 0) << Read("window.err");
  EXPECT_NE(Read("window.out").find("legion: SIGHUP: progress saved, closing\n"), std::string::npos)
      << Read("window.out");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGINT, "SIGINT"},
                                           StopCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
