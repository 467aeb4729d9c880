#include "platform/store/ProgressStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/PrintableText.h"
#include "platform/store/BrowserStorage.h"

namespace fs = std::filesystem;

// Marks our files for tools such as file(1); the table shape is what decides whether a file is
// a progress store.
static constexpr int kApplicationId = 0x4C474E4C;  // "LGNL"
static constexpr int kBusyTimeoutMs = 200;
static constexpr const char* kCreateTable =
    "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

// A key quoted in a message: printable and short, whatever a tampered file holds.
static std::string Printable(const std::string& text, std::size_t limit = 60) {
  return PrintableText(text, limit);
}

// SQLite's words for its last error and, when a system call failed under it, the system's:
// "disk I/O error" alone does not tell a full disk from a failing one.
static std::string SqliteMessage(sqlite3* db) {
  if (!db) return "out of memory";
  std::string message = sqlite3_errmsg(db);
  const int code = sqlite3_errcode(db) & 0xFF;
  if (const int e = sqlite3_system_errno(db);
      e != 0 && (code == SQLITE_IOERR || code == SQLITE_CANTOPEN))
    message += std::string(" (") + std::strerror(e) + ")";
  return message;
}

// Result codes that say the file could not be read or written, as opposed to a file that was
// read and is not a store: a locked, read-only, missing or failing file is not the player's
// fault and must not be reported as a foreign file.
static bool IsAccessFault(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
      return false;
    default:
      return true;
  }
}

// Why an existing file cannot be used: what is wrong, and whether the file itself is at fault
// (not a store) or only could not be reached (cannot open).
struct Refusal {
  std::string problem;
  bool access = false;
  bool Set(std::string what, bool accessFault) {
    problem = std::move(what);
    access = accessFault;
    return false;
  }
};

static bool Exec(sqlite3* db, const char* sql, std::string* problem) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *problem = message ? message : SqliteMessage(db);
  sqlite3_free(message);
  return false;
}

// Every SQLite file starts with this 16-byte magic; anything else is rejected before SQLite
// ever sees the file.
static bool HasSqliteHeader(const std::string& path, Refusal* refusal) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refusal->Set(std::string("cannot read: ") + std::strerror(errno), true);
  char header[16] = {};
  ssize_t got = 0;
  while (got < static_cast<ssize_t>(sizeof header)) {
    const ssize_t n = ::read(fd, header + got, sizeof header - static_cast<size_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return refusal->Set(std::string("cannot read: ") + std::strerror(e), true);
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  if (got == 0) return refusal->Set("empty file, not an SQLite database", false);
  if (got < static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", sizeof header) != 0) {
    return refusal->Set("not an SQLite database", false);
  }
  return true;
}

static bool CheckSchema(sqlite3* db, Refusal* refusal) {
  std::string* problem = &refusal->problem;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(progress)", -1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    refusal->Set(rc == SQLITE_NOTADB ? "not an SQLite database" : SqliteMessage(db),
                 IsAccessFault(rc));
    sqlite3_finalize(statement);
    return false;
  }
  std::string columns;
  bool matches = true;
  int count = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    bool primaryKey = sqlite3_column_int(statement, 5) != 0;
    std::string column =
        std::string(name ? name : "") + (type && *type ? " " : "") + (type ? type : "");
    columns += (count ? ", " : "") + column;
    static const char* const kExpected[] = {"key TEXT", "value INTEGER"};
    matches = matches && count < 2 && sqlite3_stricmp(column.c_str(), kExpected[count]) == 0 &&
              primaryKey == (count == 0);
    ++count;
  }
  if (rc != SQLITE_DONE) {
    refusal->Set(rc == SQLITE_NOTADB ? "not an SQLite database" : SqliteMessage(db),
                 IsAccessFault(rc));
    sqlite3_finalize(statement);
    return false;
  }
  sqlite3_finalize(statement);
  refusal->access = false;
  if (count == 0) {
    *problem = "an SQLite database without a progress table";
    return false;
  }
  if (!matches || count != 2) {
    *problem = "table progress has columns (" + columns +
               ") instead of (key TEXT PRIMARY KEY, value INTEGER)";
    return false;
  }
  return true;
}

static bool ReadRows(sqlite3* db, std::map<std::string, int, std::less<>>* rows, Refusal* refusal) {
  std::string* problem = &refusal->problem;
  refusal->access = false;
  sqlite3_stmt* statement = nullptr;
  if (const int prc =
          sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &statement, nullptr);
      prc != SQLITE_OK) {
    return refusal->Set(SqliteMessage(db), IsAccessFault(prc));
  }
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
      *problem = "a key in table progress is not text";
      break;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    sqlite3_int64 value = sqlite3_column_int64(statement, 1);
    if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
      *problem = "key '" + Printable(key) + "' does not hold a 32-bit integer";
      break;
    }
    (*rows)[std::move(key)] = static_cast<int>(value);
  }
  sqlite3_finalize(statement);
  if (rc == SQLITE_ROW) return false;
  if (rc != SQLITE_DONE) return refusal->Set(SqliteMessage(db), IsAccessFault(rc));
  return true;
}

// A file whose table reads well can still be damaged where only a write goes (free pages, the
// b-tree's inner pages): such a store would fail every save. SQLite's own check walks the
// whole file, which for a store of a few dozen keys costs next to nothing.
static bool CheckIntact(sqlite3* db, Refusal* refusal) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    refusal->Set(SqliteMessage(db), IsAccessFault(rc));
    sqlite3_finalize(statement);
    return false;
  }
  rc = sqlite3_step(statement);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    verdict = text ? text : "";
  }
  const bool ok = rc == SQLITE_ROW && verdict == "ok";
  if (!ok) {
    if (rc == SQLITE_ROW)
      refusal->Set("the file is damaged: " + Printable(verdict), false);
    else
      refusal->Set(SqliteMessage(db), IsAccessFault(rc));
  }
  sqlite3_finalize(statement);
  return ok;
}

// Looks at an existing file through a read-only connection that never checkpoints, so a file
// that turns out not to be ours is not touched, not even by SQLite's housekeeping.
static bool ValidateExisting(const std::string& path, Refusal* refusal) {
  if (!HasSqliteHeader(path, refusal)) return false;
  sqlite3* db = nullptr;
  if (const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      rc != SQLITE_OK) {
    refusal->Set(SqliteMessage(db), IsAccessFault(rc));
    sqlite3_close(db);
    return false;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  std::map<std::string, int, std::less<>> rows;
  bool ok = CheckSchema(db, refusal) && ReadRows(db, &rows, refusal) && CheckIntact(db, refusal);
  sqlite3_close(db);
  return ok;
}

static void SyncDirectory(const fs::path& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The files SQLite keeps beside a database: the rollback journal it writes before the switch
// to WAL, then the WAL and its index. The file itself goes last, so a creator that dies while
// cleaning up still leaves a temporary file for the next open to find.
static constexpr const char* kTempSuffixes[] = {"-journal", "-wal", "-shm", ""};

// Builds the empty store under a temporary name and moves it into place only when complete,
// without replacing anything: a crash half-way leaves no file at path that would later be
// refused as "not a progress store", and a file that appeared meanwhile is never overwritten.
static bool CreateStore(const std::string& path, std::string* problem) {
  std::vector<char> temp(path.begin(), path.end());
  const char kSuffix[] = ".new-XXXXXX";
  temp.insert(temp.end(), kSuffix, kSuffix + sizeof kSuffix);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *problem = std::string("cannot create: ") + std::strerror(errno);
    return false;
  }
  // Held until the file is gone: a temporary file nobody holds was left by a creator that
  // died, and the next Open removes it (RemoveAbandonedFiles).
  ::flock(fd, LOCK_EX);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::string tempPath(temp.data());

  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(tempPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::string setup = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; " + kCreateTable;
  if (!ok) *problem = SqliteMessage(db);
  ok = ok && Exec(db, setup.c_str(), problem);
  // Closing the only connection checkpoints the table into the file and syncs it.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    *problem = "cannot finish the new file";
    ok = false;
  }
  if (ok) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither the no-replace rename nor hard links, and the
    // page is its only user: a plain rename when nothing is there yet.
    struct stat there;
    const bool placed =
        ::stat(path.c_str(), &there) != 0 && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!placed) {
      if (::access(path.c_str(), F_OK) == 0) errno = EEXIST;
#else
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
#endif
      // Some file systems lack the no-replace rename; a hard link gives the same guarantee.
      if (errno == EEXIST || ::link(tempPath.c_str(), path.c_str()) != 0) {
        if (errno != EEXIST) {
          *problem = std::string("cannot create: ") + std::strerror(errno);
          ok = false;
        }
        // On EEXIST another process made the file first; the caller validates that one.
      }
    }
  }
  for (const char* suffix : kTempSuffixes) ::unlink((tempPath + suffix).c_str());
  if (ok) SyncDirectory(fs::path(path).parent_path());
  return ok;
}

// Removes the "<store>.new-XXXXXX" files (and their journal, -wal and -shm) of creators killed
// half-way.
// A creator alive holds an flock on its file, so a file we can lock is abandoned.
static void RemoveAbandonedFiles(const std::string& path) {
  const fs::path full(path);
  const fs::path directory = full.parent_path();
  const std::string prefix = full.filename().string() + ".new-";
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return;
  std::vector<std::string> abandoned;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // mkstemp's six characters, nothing more: the journal, -wal and -shm go with their file.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string candidate = (directory / name).string();
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      abandoned.push_back(candidate);
    ::close(fd);
  }
  ::closedir(dir);
  for (const std::string& file : abandoned)
    for (const char* suffix : kTempSuffixes) ::unlink((file + suffix).c_str());
}

std::string ProgressStore::DefaultPath() {
#ifdef __EMSCRIPTEN__
  return "/persist/progress.db";  // the page mounts IndexedDB there
#endif
  std::string base;
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    // So is a relative HOME: the store would move with the working directory.
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* entry = ::getpwuid(::getuid());
      home = entry ? entry->pw_dir : ".";
    }
    base = std::string(home) + "/.local/share";
  }
  return base + "/legion-launch/progress.db";
}

// Why the store or its folder cannot be written, in the system's words; empty when both can.
// SQLite's "unable to open database file" carries the errno of its last try, often a
// read-only retry's "No such file or directory", when the cause is the folder (a read-only
// mount) that cannot take the WAL and its index.
static std::string WriteRefusal(const std::string& path) {
  const fs::path directory = fs::path(path).parent_path();
  for (const std::string& p : {path, directory.empty() ? std::string(".") : directory.string()})
    if (::access(p.c_str(), W_OK) != 0 && errno != ENOENT) return std::strerror(errno);
  return {};
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::string& path, std::string* error) {
  std::string problem;
  // SQLite's own messages can quote names out of a foreign file: kept printable and short.
  auto fail = [&](std::string what) {
    static constexpr std::string_view kCannotOpen = "unable to open database file";
    if (const size_t at = what.find(kCannotOpen); at != std::string::npos) {
      if (const std::string why = WriteRefusal(path); !why.empty())
        what = what.substr(0, at) + std::string(kCannotOpen) + " (" + why + ")";
    }
    if (error) *error = PrintableText(path) + ": " + Printable(what, 240);
    return nullptr;
  };
  if (path.empty()) return fail("empty progress store path");
  RemoveAbandonedFiles(path);

  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    return fail("cannot open progress store: " + ec.message());
  }
  if (status.type() == fs::file_type::not_found) {
    fs::path directory = fs::path(path).parent_path();
    if (!directory.empty() && !fs::is_directory(directory, ec)) {
      fs::create_directories(directory, ec);
      if (ec) {
        return fail("cannot create directory " + PrintableText(directory.string()) + ": " +
                    ec.message());
      }
    }
    if (!CreateStore(path, &problem)) return fail("cannot create progress store: " + problem);
  } else if (status.type() != fs::file_type::regular) {
    return fail("not a progress store (not a regular file)");
  }
  if (Refusal refusal; !ValidateExisting(path, &refusal)) {
    if (refusal.access) return fail("cannot open progress store: " + refusal.problem);
    return fail("not a progress store (" + refusal.problem + ")");
  }

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    problem = SqliteMessage(db);
    sqlite3_close(db);
    return fail("cannot open progress store: " + problem);
  }
  std::unique_ptr<ProgressStore> store(new ProgressStore(path, db));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_stmt* mode = nullptr;
  bool wal =
      sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW &&
      sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
  sqlite3_finalize(mode);
  if (!wal) return fail("cannot switch the progress store to WAL: " + SqliteMessage(db));
  if (!Exec(db, "PRAGMA synchronous = FULL", &problem) || !store->Prepare(&problem) ||
      !store->Load(&problem)) {
    return fail("cannot open progress store: " + problem);
  }
  return store;
}

std::unique_ptr<ProgressStore> ProgressStore::OpenInMemory() {
  sqlite3* db = nullptr;
  std::string problem;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<ProgressStore> store(new ProgressStore("", db));
  if (!Exec(db, kCreateTable, &problem) || !store->Prepare(&problem)) return nullptr;
  return store;
}

ProgressStore::ProgressStore(std::string path, sqlite3* db) : path(std::move(path)), db(db) {}

ProgressStore::~ProgressStore() {
  // Unsaved writes are dropped on purpose: only Save makes progress durable, so a normal exit
  // and a crash leave the same file.
  for (sqlite3_stmt* statement :
       {beginStatement, upsertStatement, commitStatement, rollbackStatement}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
}

bool ProgressStore::Prepare(std::string* error) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&beginStatement, "BEGIN IMMEDIATE"},
      {&upsertStatement,
       "INSERT INTO progress (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&commitStatement, "COMMIT"},
      {&rollbackStatement, "ROLLBACK"},
  };
  for (const auto& [slot, sql] : statements) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
      *error = SqliteMessage(db);
      return false;
    }
  }
  return true;
}

bool ProgressStore::Load(std::string* error) {
  values.clear();
  Refusal refusal;
  if (ReadRows(db, &values, &refusal)) return true;
  *error = refusal.problem;
  return false;
}

bool ProgressStore::HasKey(const std::string& key) const {
  return values.contains(key);
}

int ProgressStore::GetInt(const std::string& key) const {
  return GetInt(key, 0);
}

int ProgressStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values.find(key);
  return it == values.end() ? defaultValue : it->second;
}

void ProgressStore::SetInt(const std::string& key, int value) {
  auto [it, inserted] = values.try_emplace(key, value);
  if (!inserted) {
    // Rewriting the value a key already holds changes nothing durable or pending.
    if (it->second == value) return;
    it->second = value;
  }
  pending.insert(key);
}

bool ProgressStore::Save() {
  lastError.clear();
  if (pending.empty()) return true;
  auto step = [](sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
  };
  bool ok = step(beginStatement);
  if (ok) {
    for (const std::string& key : pending) {
      sqlite3_bind_text(upsertStatement, 1, key.data(), static_cast<int>(key.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(upsertStatement, 2, values.find(key)->second);
      ok = step(upsertStatement);
      if (!ok) break;
    }
    sqlite3_clear_bindings(upsertStatement);
    ok = ok && step(commitStatement);
  }
  if (ok) {
    pending.clear();
    if (!path.empty()) BrowserStorage::Persist();
    return true;
  }
  lastError = (path.empty() ? std::string(":memory:") : PrintableText(path)) +
              ": cannot save progress: " + SqliteMessage(db);
  ++failedSaves;
  if (!sqlite3_get_autocommit(db)) step(rollbackStatement);
  return false;
}

void ProgressStore::DiscardUnsaved() {
  pending.clear();
  std::string problem;
  if (!Load(&problem)) lastError = PrintableText(path) + ": cannot reload progress: " + problem;
}
