// One game at a time on a store: a second lock on it is refused with the store's path, and the
// lock goes with its holder. Two processes are tested in tests/e2e (StoreSharingTest).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/StoreLock.h"

namespace fs = std::filesystem;

namespace {

class StoreLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    store = (dir / "save" / "progress.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string store;
};

TEST_F(StoreLockTest, ASecondHolderIsRefusedByNameUntilTheFirstLetsGo) {
  std::string error;
  auto first = StoreLock::Acquire(store, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(fs::is_regular_file(store + ".lock"));
  // The store itself is not made by the lock.
  EXPECT_FALSE(fs::exists(store));

  EXPECT_FALSE(StoreLock::Acquire(store, &error));
  EXPECT_EQ(error, store + ": progress in use by another game (it holds " + store + ".lock)");

  first.reset();
  EXPECT_TRUE(StoreLock::Acquire(store, &error)) << error;
}

TEST_F(StoreLockTest, ALockFileThatIsNotARegularFileIsReported) {
  fs::create_directories(store + ".lock");
  std::string error;
  EXPECT_FALSE(StoreLock::Acquire(store, &error));
  EXPECT_EQ(error, store + ": cannot open progress store: cannot create its lock file " + store +
                       ".lock: Is a directory");
}

}  // namespace
