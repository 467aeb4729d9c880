#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The player's progress: text keys mapped to 32-bit integers, kept in one SQLite file.
//
// Reads are served from an in-memory copy loaded when the store opens; SetInt changes that copy
// and remembers the key as pending. Save writes every pending key in one transaction (WAL
// journal, synchronous=FULL), so a flush is all-or-nothing and a process killed before it loses
// exactly the writes made since the last Save. We keep no transaction open between saves: an
// open write transaction would hold the database lock for the whole session and leave each
// write's cost inside frame logic, whereas the pending set costs a map insert per write.
//
// No operation throws. A failed Save keeps its writes pending (the next Save retries them) and
// leaves the reason in LastError().
class ProgressStore {
 public:
  // $XDG_DATA_HOME/legion-launch/progress.db, else ~/.local/share/legion-launch/progress.db.
  static std::string DefaultPath();

  // Opens the store at path, creating it (and its directory) when the file is missing. A file
  // that exists but is not a progress store (a foreign or damaged file) is left untouched:
  // the result is null and *error holds one line naming the file and what is wrong with it,
  // "not a progress store (...)". A good store that cannot be reached (locked, failing disk,
  // no room for its index file) is "cannot open progress store: ...", never called foreign.
  // Temporary files of a creation that was killed half-way are removed.
  static std::unique_ptr<ProgressStore> Open(const std::string& path, std::string* error);

  // A store that lives only as long as the object: same behaviour, nothing reaches the disk.
  static std::unique_ptr<ProgressStore> OpenInMemory();

  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key) const;
  int GetInt(const std::string& key, int defaultValue) const;
  void SetInt(const std::string& key, int value);
  // True when every write so far is durable. On false the writes stay pending for the next
  // Save and LastError() says why.
  bool Save();

  // Drops the writes made since the last Save and reloads what is durable: what a restart after
  // a crash would see. For tests of the flush points.
  void DiscardUnsaved();
  // Writes not yet made durable by a Save.
  std::size_t PendingCount() const { return pending.size(); }
  // Why the last Save failed; empty after a successful one.
  const std::string& LastError() const { return lastError; }
  // Saves that have failed since the store was opened: a watcher that saw N knows that a
  // newer failure happened when it grows, even when its message is the same.
  std::size_t FailedSaveCount() const { return failedSaves; }
  // The database file; empty for an in-memory store.
  const std::string& Path() const { return path; }

 private:
  ProgressStore(std::string path, sqlite3* db);
  bool Prepare(std::string* error);
  bool Load(std::string* error);

  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* beginStatement = nullptr;
  sqlite3_stmt* upsertStatement = nullptr;
  sqlite3_stmt* commitStatement = nullptr;
  sqlite3_stmt* rollbackStatement = nullptr;
  // Ordered containers: the handful of keys the game keeps makes hashing no faster, and an
  // ordered pending set makes each Save write its rows in the same order.
  std::map<std::string, int, std::less<>> values;
  std::set<std::string, std::less<>> pending;
  std::string lastError;
  std::size_t failedSaves = 0;
};
