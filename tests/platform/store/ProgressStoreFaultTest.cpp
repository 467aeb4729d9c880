// The store against a failing disk, a write-protected file and a second writer: a flush that
// fails says so, keeps its writes for the next flush and leaves the file as it was; opening a
// good store that cannot be reached is never reported as a foreign file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/store/ProgressStore.h"
#include "support/FaultyVfs.h"

namespace fs = std::filesystem;

namespace {

class ProgressStoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "legion-store-fault-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = (dir / "progress.db").string();
    // A store that already holds one durable value.
    std::string error;
    auto store = ProgressStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    store->SetInt("currentLevel", 3);
    ASSERT_TRUE(store->Save()) << store->LastError();
  }
  void TearDown() override { fs::remove_all(dir); }

  // What a fresh process would read from the file.
  int Durable(const std::string& key) {
    std::string error;
    auto store = ProgressStore::Open(path, &error);
    EXPECT_TRUE(store) << error;
    return store ? store->GetInt(key, -1) : -1;
  }

  fs::path dir;
  std::string path;
};

struct SaveFault {
  const char* name;
  bool FaultyVfs::*flag;
  const char* message;  // SQLite's words for the fault
};

void PrintTo(const SaveFault& f, std::ostream* os) {
  *os << f.name;
}

class ProgressStoreSaveFaultTest : public ProgressStoreFaultTest,
                                   public ::testing::WithParamInterface<SaveFault> {};

TEST_P(ProgressStoreSaveFaultTest, AFailedSaveSaysWhyKeepsItsWritesAndTheNextSaveKeepsThem) {
  const SaveFault& fault = GetParam();
  FaultyVfs vfs;
  // A write-protected file is write-protected from the open on.
  const bool readOnly = fault.flag == &FaultyVfs::readOnly;
  vfs.readOnly = readOnly;
  std::string error;
  auto store = ProgressStore::Open(path, &error);
  ASSERT_TRUE(store) << error;

  store->SetInt("currentLevel", 4);
  vfs.*fault.flag = true;
  EXPECT_FALSE(store->Save());
  if (!readOnly) {
    EXPECT_GT(vfs.faults, 0);
  }
  EXPECT_EQ(store->LastError(), path + ": cannot save progress: " + fault.message);
  EXPECT_EQ(store->FailedSaveCount(), 1u);
  // The game goes on with the unsaved value; the file still holds the old one.
  EXPECT_EQ(store->GetInt("currentLevel"), 4);
  EXPECT_EQ(store->PendingCount(), 1u);

  // The next flush point tries again: still failing, it counts a second failure.
  store->SetInt("moneyCount", 50);
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(store->FailedSaveCount(), 2u);
  EXPECT_EQ(store->PendingCount(), 2u);

  vfs.*fault.flag = false;
  if (readOnly) {
    // A connection opened read-only stays so; a new run on a writable file saves.
    store.reset();
    EXPECT_EQ(Durable("currentLevel"), 3);
    return;
  }
  EXPECT_EQ(Durable("currentLevel"), 3);
  EXPECT_TRUE(store->Save()) << store->LastError();
  EXPECT_TRUE(store->LastError().empty());
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_EQ(Durable("currentLevel"), 4);
  EXPECT_EQ(Durable("moneyCount"), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgressStoreSaveFaultTest,
    ::testing::Values(SaveFault{"FullDisk", &FaultyVfs::failWrites, "database or disk is full"},
                      SaveFault{"SyncError", &FaultyVfs::failSyncs, "disk I/O error"},
                      SaveFault{"ReadOnlyFile", &FaultyVfs::readOnly,
                                "attempt to write a readonly database"}));

TEST_F(ProgressStoreFaultTest, AStoreLockedByAnotherWriterFailsTheSaveUntilTheLockGoes) {
  std::string error;
  auto store = ProgressStore::Open(path, &error);
  ASSERT_TRUE(store) << error;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store->SetInt("currentLevel", 4);
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(store->LastError(), path + ": cannot save progress: database is locked");
  EXPECT_EQ(store->PendingCount(), 1u);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store->Save()) << store->LastError();
  EXPECT_EQ(Durable("currentLevel"), 4);
}

struct OpenFault {
  const char* name;
  bool FaultyVfs::*flag;
  const char* message;
};

void PrintTo(const OpenFault& f, std::ostream* os) {
  *os << f.name;
}

class ProgressStoreOpenFaultTest : public ProgressStoreFaultTest,
                                   public ::testing::WithParamInterface<OpenFault> {};

// A good store on a failing disk, or in a folder that cannot take its index file, is reported
// as unreachable, never as "not a progress store": that would tell the player their file is
// foreign when it is only out of reach.
TEST_P(ProgressStoreOpenFaultTest, AGoodStoreOutOfReachIsNotCalledForeign) {
  const OpenFault& fault = GetParam();
  FaultyVfs vfs;
  vfs.*fault.flag = true;
  std::string error;
  EXPECT_FALSE(ProgressStore::Open(path, &error));
  EXPECT_GT(vfs.faults, 0);
  EXPECT_EQ(error, path + ": cannot open progress store: " + fault.message);
  vfs.*fault.flag = false;
  EXPECT_EQ(Durable("currentLevel"), 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgressStoreOpenFaultTest,
                         ::testing::Values(OpenFault{"ReadError", &FaultyVfs::failReads,
                                                     "disk I/O error (Input/output error)"},
                                           OpenFault{"SharedMemoryFails",
                                                     &FaultyVfs::failSharedMemory,
                                                     "disk I/O error (No space left on device)"}));

// A kill while a new store is being built leaves its temporary file; the next open removes
// it, but never the file of a creator still at work, which holds a lock on it.
TEST_F(ProgressStoreFaultTest, OpenRemovesTheFilesOfCreatorsThatDied) {
  const std::string abandoned = path + ".new-Ab12Cd";
  const std::string busy = path + ".new-Zz99Yy";
  const std::string unrelated = path + ".new-notmine.txt";
  const std::string leftovers[] = {abandoned + "-journal", abandoned + "-wal", abandoned + "-shm"};
  for (const std::string& f :
       {abandoned, leftovers[0], leftovers[1], leftovers[2], busy, unrelated})
    std::ofstream(f) << "partial";
  const int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::string error;
  auto store = ProgressStore::Open(path, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_FALSE(fs::exists(abandoned));
  for (const std::string& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(unrelated));
  ::close(held);
  EXPECT_EQ(store->GetInt("currentLevel"), 3);
}

}  // namespace

namespace {

// Found by the store fuzzer: the table reads well, but the file is damaged where a save
// writes, so every save would fail. It is refused at the open, and left as it is.
TEST_F(ProgressStoreFaultTest, AStoreDamagedWhereOnlyASaveGoesIsRefusedUntouched) {
  const fs::path source =
      fs::path(LEGION_SOURCE_DIR) / "tests/platform/store/files/damaged-inner-page.db";
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
  fs::remove(path + "-wal");
  fs::remove(path + "-shm");
  std::string error;
  EXPECT_FALSE(ProgressStore::Open(path, &error));
  EXPECT_EQ(error.rfind(path + ": not a progress store (the file is damaged", 0), 0u) << error;
  std::ifstream a(source, std::ios::binary), b(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
            std::string(std::istreambuf_iterator<char>(b), {}));
}

}  // namespace

namespace {

// Found by the store fuzzer: SQLite's own message quotes a name out of the file, which held
// raw bytes; the refusal stays one printable line.
TEST_F(ProgressStoreFaultTest, ARefusalQuotesNoRawBytesFromTheFile) {
  fs::copy_file(fs::path(LEGION_SOURCE_DIR) / "tests/platform/store/files/raw-bytes-in-schema.db",
                path, fs::copy_options::overwrite_existing);
  fs::remove(path + "-wal");
  fs::remove(path + "-shm");
  std::string error;
  EXPECT_FALSE(ProgressStore::Open(path, &error));
  EXPECT_EQ(error.rfind(path + ": not a progress store (", 0), 0u) << error;
  for (unsigned char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << error;
}

}  // namespace
