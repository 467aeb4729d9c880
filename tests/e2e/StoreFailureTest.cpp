// A headless run whose progress cannot be saved must not pass for a good one: it stops at the
// failed flush with one line naming the store and the error, and exits non-zero.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/store/ProgressStore.h"
#include "platform/store/StoreLock.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = LEGION_BINARY_DIR "/legion";

class StoreFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-e2e-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    store = (dir / "progress.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Exit status; `err` gets stderr, `out` stdout.
  int Legion(const std::string& args, std::string& out, std::string& err) {
    const std::string cmd = "'" + kBinary + "' " + args + " > '" + (dir / "out").string() +
                            "' 2> '" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    auto read = [](const fs::path& p) {
      std::ifstream in(p);
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    };
    out = read(dir / "out");
    err = read(dir / "err");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path dir;
  std::string store;
};

TEST_F(StoreFailureTest, AStoreLockedByAnotherProcessEndsTheHeadlessRunNonZero) {
  {
    std::string error;
    ASSERT_TRUE(ProgressStore::Open(store, &error)) << error;
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  std::string out, err;
  const int status =
      Legion("--headless --autoplay --levels 1-1 --seed 1 --store '" + store + "'", out, err);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(status, 1) << out << err;
  EXPECT_EQ(err, "legion: " + store + ": cannot save progress: database is locked\n") << out;
  // The first-run flush failed, so no level was played on top of it.
  EXPECT_EQ(out.find("won"), std::string::npos) << out;
}

// A store on a mount that turned read-only, and one on a disk too full for the 32 KB index
// file: the one line names the store and the cause the system gave. Needs the right to
// mount a small tmpfs (root); skipped without it.
TEST_F(StoreFailureTest, AReadOnlyMountAndAFullDiskAreNamed) {
  const fs::path mountPoint = dir / "mnt";
  fs::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  const std::string onMount = (mountPoint / "progress.db").string();
  {
    std::string error;
    auto made = ProgressStore::Open(onMount, &error);
    ASSERT_TRUE(made) << error;
    made->SetInt("currentLevel", 2);
    ASSERT_TRUE(made->Save());
    // A game that played there left its lock file.
    ASSERT_TRUE(StoreLock::Acquire(onMount, &error)) << error;
  }
  const std::string args = "--headless --autoplay --levels 2-2 --seed 1 --store '" + onMount + "'";
  std::string out, err;

  ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  EXPECT_EQ(Legion(args, out, err), 1);
  EXPECT_EQ(err, "legion: " + onMount +
                     ": cannot open progress store: unable to open database file (Read-only file "
                     "system)\n");

  // Writable again, but filled to below the index file's size.
  ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=64k"), 0);
  {
    std::ofstream fill(mountPoint / "fill", std::ios::binary);
    const std::string block(1024, '\0');
    for (int k = 0; k < 64 && fill.write(block.data(), block.size()); ++k) {
    }
  }
  EXPECT_EQ(Legion(args, out, err), 1);
  EXPECT_EQ(err, "legion: " + onMount +
                     ": cannot open progress store: disk I/O error (No space left on device)\n");
}

TEST_F(StoreFailureTest, AnUnwritableRecordIsToldBeforeTheRun) {
  const std::string record = (dir / "missing" / "run.rec").string();
  std::string out, err;
  const int status = Legion("--headless --autoplay --levels 1-1 --seed 1 --store '" + store +
                                "' --record '" + record + "'",
                            out, err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err,
            "legion: cannot write the input record " + record + ": No such file or directory\n");
  EXPECT_EQ(out, "") << "the run should not have started";
}

}  // namespace
