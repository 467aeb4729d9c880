/*
 * Drives ProgressStore, a key-to-integer store kept in an SQLite file, through its public calls
 * and checks both what it returns and what it leaves on disk. File tests work on a database in a
 * new temporary directory; most open it, write with SetInt, call Save, then open it again to see
 * what was stored. Separate groups cover how the writing process ends, files that must be refused,
 * in-memory stores and the default path. SetInt is visible to reads at once but stays pending
 * until Save succeeds, and most tests turn on that difference.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/store/ProgressStore.h"

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a comparison with earlier non-empty
// content also notices that a file has been deleted.
static std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before the caller opens it. Existing content is replaced.
static void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a database with a plain connection, the way another program would make the file.
static void MakeDatabase(const fs::path& path, const std::string& sql, bool leaveInWal = false) {
  // A failed ASSERT here only leaves this helper, not the test that called it. Callers have to
  // check HasFatalFailure() before they rely on the database.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  if (leaveInWal) {
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    // SQLite normally copies the log into the database and deletes it when the last connection
    // closes. Switching that off keeps the statements run below in the -wal file, as if the writer
    // had not finished tidying up.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Gives each test its own directory, so the -wal, -shm and other side files of one test can't be
// seen by another, and directory listings show only what that test made.
class ProgressStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "progress-store-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
    // and it holds the real directory name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = (dir / "progress.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // ASSERT can't be used in a function that returns a value, so a failed open is recorded with
  // EXPECT and null is returned. Callers assert the result before using it. The path is read at
  // the time of the call, so a test may change it first.
  std::unique_ptr<ProgressStore> OpenOrFail() {
    std::string error;
    auto store = ProgressStore::Open(path, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }

  fs::path dir;
  std::string path;
};

TEST_F(ProgressStoreTest, FreshStoreReadsZeroAndWritesAreVisibleAtOnce) {
  ASSERT_FALSE(fs::exists(path));
  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_FALSE(store->HasKey("currentLevel"));
  EXPECT_EQ(store->GetInt("currentLevel"), 0);
  // The second argument is returned only for a missing key and is not stored by the read: the
  // pending count below is 2, from the two SetInt calls alone.
  EXPECT_EQ(store->GetInt("gemCount", 7), 7);

  store->SetInt("gemCount", 0);
  store->SetInt("currentLevel", 3);
  // A stored 0 is a value, not a missing key: the caller's default no longer applies.
  EXPECT_TRUE(store->HasKey("gemCount"));
  EXPECT_EQ(store->GetInt("gemCount", 7), 0);
  EXPECT_EQ(store->GetInt("currentLevel"), 3);
  EXPECT_EQ(store->PendingCount(), 2u);
}

TEST_F(ProgressStoreTest, SavedValuesSurviveReopenAsDistinctKeys) {
  // The names differ by a single digit or are prefixes of each other, so a store that matched keys
  // loosely or as numbers would mix them up. The quotes would break SQL put together from raw
  // text, the accented name is UTF-8, and INT_MAX and INT_MIN are the ends of the value range.
  const std::vector<std::pair<std::string, int>> entries = {
      {"upgradeLevels0", 1}, {"upgradeLevels9", 9},   {"upgradeLevels09", -9},
      {"upgradeLevels", 42}, {"moneyCount", INT_MAX}, {"lostCount", INT_MIN},
      {"MusicState", 0},     {"it's \"quoted\"", -1}, {"s\xC3\xA9jour", 5},
  };
  {
    // The block ends the store's life before the next one opens, so the later reads come from the
    // file and not from the first store's memory.
    auto store = OpenOrFail();
    ASSERT_TRUE(store);
    for (const auto& [key, value] : entries) store->SetInt(key, value);
    store->Save();
    EXPECT_EQ(store->LastError(), "");
    EXPECT_EQ(store->PendingCount(), 0u);
  }
  {
    auto store = OpenOrFail();
    ASSERT_TRUE(store);
    for (const auto& [key, value] : entries) {
      EXPECT_TRUE(store->HasKey(key)) << key;
      // 12345 is the value of no entry, so a key that was lost shows up as that number instead of
      // passing by chance. This matters for MusicState, whose stored value equals the usual
      // default of 0.
      EXPECT_EQ(store->GetInt(key, 12345), value) << key;
    }
    EXPECT_FALSE(store->HasKey("upgradeLevels1"));
    // A later session overwrites one key and leaves the others as they were.
    store->SetInt("upgradeLevels9", 10);
    store->Save();
  }
  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("upgradeLevels9"), 10);
  EXPECT_EQ(store->GetInt("upgradeLevels0"), 1);
  EXPECT_EQ(store->GetInt("lostCount"), INT_MIN);
}

TEST_F(ProgressStoreTest, FileIsInWalMode) {
  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  store->SetInt("currentLevel", 1);
  store->Save();
  // Bytes 18 and 19 of the header are the file format versions; 2 means WAL.
  std::string header = ReadBytes(path).substr(0, 20);
  // substr returns fewer bytes for a short file, so the length is asserted before bytes 18 and 19
  // are indexed.
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
}

// How the child process that wrote to the store comes to an end.
enum class Ending { DestroyedWithoutSave, ExitWithoutCleanup, Killed };

// The result becomes part of the test's name, so it has to be unique among the endings and made of
// letters and digits. The last return is reached only by a value outside the enum.
static std::string EndingName(Ending ending) {
  switch (ending) {
    case Ending::DestroyedWithoutSave:
      return "DestroyedWithoutSave";
    case Ending::ExitWithoutCleanup:
      return "ExitWithoutCleanup";
    case Ending::Killed:
      return "Killed";
  }
  return "";
}

class ProgressStoreEndingTest : public ProgressStoreTest,
                                public ::testing::WithParamInterface<Ending> {};

// The child saves currentLevel 2 and lostCount 1, then writes currentLevel 3 and checkReward 1
// without saving. Whatever way it ends, the parent must find 2 and 1 and no checkReward.
TEST_P(ProgressStoreEndingTest, OnlySavedWritesSurvive) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The fork comes before any store is open, since an SQLite connection must not be carried over
  // into a child process.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    std::string error;
    auto store = ProgressStore::Open(path, &error);
    // The child leaves through _exit so that it never returns into the test runner or reaches
    // TearDown, which would delete the directory the parent still needs. The codes tell the failed
    // step: 3 for opening, 4 for saving, 5 for signalling the parent.
    if (!store) ::_exit(3);
    store->SetInt("currentLevel", 2);
    store->SetInt("lostCount", 1);
    store->Save();
    if (!store->LastError().empty()) ::_exit(4);
    // Writes after the flush: a win whose delayed flush never came.
    store->SetInt("currentLevel", 3);
    store->SetInt("checkReward", 1);
    switch (GetParam()) {
      case Ending::DestroyedWithoutSave:
        // Here the destructor does run, and it must not save the pending writes on its own. The
        // next case skips destructors altogether.
        store.reset();
        ::_exit(0);
      case Ending::ExitWithoutCleanup:
        ::_exit(0);
      case Ending::Killed:
        // The byte tells the parent that the unsaved writes are done. The child then waits to be
        // killed, so the signal can't arrive before there is something to lose.
        if (::write(ready[1], "k", 1) != 1) ::_exit(5);
        for (;;) ::pause();
    }
  }
  ::close(ready[1]);
  if (GetParam() == Ending::Killed) {
    char byte = 0;
    // Blocks until the child is ready. As the parent has closed its own write end, a child that
    // exited early makes read return 0, which fails here instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
  }
  ::close(ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child ended in the intended way, so that a crash or an early error exit is
  // not taken for the case under test.
  if (GetParam() == Ending::Killed) {
    ASSERT_TRUE(WIFSIGNALED(status));
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }

  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("currentLevel"), 2);
  EXPECT_EQ(store->GetInt("lostCount"), 1);
  EXPECT_FALSE(store->HasKey("checkReward"));
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgressStoreEndingTest,
                         ::testing::Values(Ending::DestroyedWithoutSave, Ending::ExitWithoutCleanup,
                                           Ending::Killed),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return EndingName(info.param);
                         });

// One file that Open has to refuse. The name is used as the test name, make writes the file at the
// given path, and reason is a piece of text the error must contain.
struct InvalidFileCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;
};

// GoogleTest finds this overload by argument type and prints the name. Without it a failing case
// would be shown as the raw bytes of the struct.
static void PrintTo(const InvalidFileCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgressStoreInvalidFileTest : public ProgressStoreTest,
                                     public ::testing::WithParamInterface<InvalidFileCase> {};

TEST_P(ProgressStoreInvalidFileTest, IsReportedByNameAndLeftUntouched) {
  GetParam().make(path);
  // The make function may have stopped at an ASSERT inside MakeDatabase, which doesn't end this
  // test by itself.
  ASSERT_FALSE(HasFatalFailure());
  // The database and its write-ahead log hold the content. A -shm file is only SQLite's
  // shared-memory index, which every reader rewrites, so it is not compared.
  std::map<fs::path, std::string> before;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().string().ends_with("-shm")) continue;
    before[entry.path()] = ReadBytes(entry);
  }

  std::string error;
  EXPECT_EQ(ProgressStore::Open(path, &error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // Compared with == inside EXPECT_TRUE so that a failure prints the file's name and not pages of
  // binary content.
  for (const auto& [file, bytes] : before) {
    EXPECT_TRUE(ReadBytes(file) == bytes) << file << " changed";
  }
  // Files that appeared after the snapshot are not in the map, so a leftover with .new- in its
  // name has to be looked for separately.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos) << entry.path();
  }
}

static std::string RandomBytes(std::size_t count) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProgressStoreInvalidFileTest,
    ::testing::Values(
        InvalidFileCase{"RandomBytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(8192)); },
                        "not an SQLite database"},
        InvalidFileCase{"Empty", [](const fs::path& p) { WriteBytes(p, ""); }, "empty file"},
        InvalidFileCase{"SqliteMagicThenGarbage",
                        [](const fs::path& p) {
                          // The length of 16 takes in the terminating zero byte after the 15
                          // visible characters, which completes SQLite's header string. With 4080
                          // random bytes the file is 4096 long. It passes a check of the first
                          // bytes alone and must be refused later on.
                          WriteBytes(p, std::string("SQLite format 3", 16) + RandomBytes(4080));
                        },
                        "not a progress store"},
        InvalidFileCase{"OtherTable",
                        [](const fs::path& p) {
                          MakeDatabase(p,
                                       "CREATE TABLE scores (name TEXT, points INTEGER);"
                                       "INSERT INTO scores VALUES ('a', 1)");
                        },
                        "without a progress table"},
        InvalidFileCase{"OtherTableStillInWal",
                        [](const fs::path& p) {
                          // The scores table is found only by reading the log along with the
                          // database. The refusal must also leave the log as it was, which the
                          // snapshot checks because it skips only -shm files.
                          MakeDatabase(p,
                                       "CREATE TABLE scores (name TEXT, points INTEGER);"
                                       "INSERT INTO scores VALUES ('a', 1)",
                                       /*leaveInWal=*/true);
                        },
                        "without a progress table"},
        InvalidFileCase{"ProgressTableWithOtherColumns",
                        [](const fs::path& p) {
                          MakeDatabase(p, "CREATE TABLE progress (id INTEGER, data BLOB)");
                        },
                        "columns (id INTEGER, data BLOB)"},
        InvalidFileCase{"TextValue",
                        [](const fs::path& p) {
                          // An INTEGER column in SQLite is only a preference: text that doesn't
                          // look like a number is stored as text. The table's columns are
                          // therefore right and only the value is wrong.
                          MakeDatabase(p,
                                       "CREATE TABLE progress (key TEXT PRIMARY KEY, value "
                                       "INTEGER); INSERT INTO progress VALUES ('gemCount', "
                                       "'many')");
                        },
                        "'gemCount' does not hold a 32-bit integer"},
        InvalidFileCase{"ValueBeyond32Bits",
                        [](const fs::path& p) {
                          // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would
                          // become 0, so the store must check the range of the value and not just
                          // convert it.
                          MakeDatabase(p,
                                       "CREATE TABLE progress (key TEXT PRIMARY KEY, value "
                                       "INTEGER); INSERT INTO progress VALUES ('moneyCount', "
                                       "4294967296)");
                        },
                        "'moneyCount' does not hold a 32-bit integer"}),
    [](const ::testing::TestParamInfo<InvalidFileCase>& info) { return info.param.name; });

TEST_F(ProgressStoreTest, DirectoryAtThePathIsReported) {
  fs::create_directory(path);
  std::string error;
  EXPECT_EQ(ProgressStore::Open(path, &error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(path));
}

// A folder name with a newline (a home folder can hold one) is quoted on the message's one
// line, escaped as every text out of the player's files is.
TEST_F(ProgressStoreTest, APathWithANewlineIsEscapedInItsMessage) {
  const fs::path odd = dir / "two\nlines";
  // progress.db is itself made as a directory, which is what brings about the refusal. The newline
  // in its parent's name only affects how the message is written.
  fs::create_directories(odd / "progress.db");
  std::string error;
  EXPECT_EQ(ProgressStore::Open((odd / "progress.db").string(), &error), nullptr);
  EXPECT_EQ(error, dir.string() +
                       "/two\\x0Alines/progress.db: not a progress store (not a "
                       "regular file)");
}

TEST_F(ProgressStoreTest, MissingDirectoriesAreCreated) {
  // Neither a nor b exists yet, so Open has to create more than one level.
  path = (dir / "a" / "b" / "progress.db").string();
  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  EXPECT_TRUE(fs::is_regular_file(path));
  // Nothing but the store itself is left beside it once closed.
  store.reset();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "a" / "b")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"progress.db"});
}

TEST_F(ProgressStoreTest, FailedSaveKeepsWritesPendingForTheNextSave) {
  auto store = OpenOrFail();
  ASSERT_TRUE(store);
  store->SetInt("moneyCount", 150);
  store->SetInt("gemCount", 15);

  // Another program holds the write lock past the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once without changing anything, so Save fails on the
  // lock alone. Save waits out the busy timeout first, which makes this test slower than its
  // neighbours.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->Save();
  EXPECT_NE(store->LastError().find(path), std::string::npos) << store->LastError();
  EXPECT_EQ(store->PendingCount(), 2u);
  EXPECT_EQ(store->GetInt("moneyCount"), 150);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The same two writes go through without being set again, and success clears the error left by
  // the failed attempt.
  store->Save();
  EXPECT_EQ(store->LastError(), "");
  EXPECT_EQ(store->PendingCount(), 0u);
  // Closes the first store before the second opens. Assigning directly would open the new one
  // while the old one was still alive.
  store.reset();
  store = OpenOrFail();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("moneyCount"), 150);
  EXPECT_EQ(store->GetInt("gemCount"), 15);
}

TEST(ProgressStoreMemoryTest, DiscardUnsavedKeepsOnlyWhatASaveMadeDurable) {
  auto store = ProgressStore::OpenInMemory();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Path(), "");
  store->SetInt("lostCount", 2);
  store->Save();
  store->SetInt("lostCount", 0);
  store->SetInt("checkReward", 1);
  EXPECT_EQ(store->PendingCount(), 2u);

  // Goes back to the last save: lostCount returns from 0 to 2, and checkReward, which was never
  // saved, is a missing key again.
  store->DiscardUnsaved();
  EXPECT_EQ(store->PendingCount(), 0u);
  EXPECT_EQ(store->GetInt("lostCount"), 2);
  EXPECT_FALSE(store->HasKey("checkReward"));
}

TEST(ProgressStoreMemoryTest, RewritingTheSameValueAddsNoPendingWrite) {
  auto store = ProgressStore::OpenInMemory();
  ASSERT_TRUE(store);
  store->SetInt("MusicState", 1);
  store->Save();
  // The value is compared with the one already held, so an unchanged setting causes no write at
  // the next save.
  store->SetInt("MusicState", 1);
  EXPECT_EQ(store->PendingCount(), 0u);
  // A missing key written as 0 is a real write: it creates the key.
  store->SetInt("upgradeTut", 0);
  EXPECT_EQ(store->PendingCount(), 1u);
}

// An xdgDataHome of nullopt means the variable is not set at all, which is a different case from
// one that is set to an empty string.
struct DefaultPathCase {
  const char* name;
  std::optional<std::string> xdgDataHome;
  std::string expected;
};

static void PrintTo(const DefaultPathCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgressStoreDefaultPathTest : public ::testing::TestWithParam<DefaultPathCase> {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so both variables are remembered here and put
    // back in TearDown. The values are copied because setenv may invalidate the pointer getenv
    // returned. A variable that was unset is kept as nullopt and unset again.
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", "/home/player", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A relative HOME is ignored as a relative XDG_DATA_HOME is: the store would follow the
// working directory. The home of the password entry is used instead.
TEST_F(ProgressStoreDefaultPathTest, ARelativeHomeIsIgnored) {
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "relative/home", 1);
  // The password entry doesn't depend on HOME, so the expected path is built from the account that
  // runs the test.
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ProgressStore::DefaultPath(),
            std::string(entry->pw_dir) + "/.local/share/legion-launch/progress.db");
}

TEST_P(ProgressStoreDefaultPathTest, FollowsTheDataDirectoryConvention) {
  if (GetParam().xdgDataHome) {
    ::setenv("XDG_DATA_HOME", GetParam().xdgDataHome->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(ProgressStore::DefaultPath(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ProgressStoreDefaultPathTest,
    ::testing::Values(DefaultPathCase{"XdgSet", "/data/xdg", "/data/xdg/legion-launch/progress.db"},
                      DefaultPathCase{"XdgUnset", std::nullopt,
                                      "/home/player/.local/share/legion-launch/progress.db"},
                      DefaultPathCase{"XdgEmpty", "",
                                      "/home/player/.local/share/legion-launch/progress.db"},
                      // Relative values are invalid for XDG variables and are ignored.
                      DefaultPathCase{"XdgRelative", "relative/dir",
                                      "/home/player/.local/share/legion-launch/progress.db"}),
    [](const ::testing::TestParamInfo<DefaultPathCase>& info) { return info.param.name; });
