#pragma once
#include <memory>
#include <string>

// One game at a time on a progress store. Two games saving into one file would each write the
// values they loaded at their start, and the last flush would silently undo the other's
// progress; so the game takes this lock before it opens the store and holds it to the end.
//
// The lock is an flock on "<store>.lock" beside the store. The kernel drops it when the
// holder dies, so a game that was killed never blocks the next start; the lock file itself is
// left in place (removing it would let a third process lock a new file while the second still
// holds the old one). In the browser the page is the only process and the lock is not taken.
class StoreLock {
 public:
  // The lock for the store at storePath, creating the store's directory when missing. Null
  // when another process holds it ("progress in use by another game") or the lock file cannot
  // be made; *error then holds one line naming the store and the cause.
  static std::unique_ptr<StoreLock> Acquire(const std::string& storePath, std::string* error);
  // Where the lock of the store at storePath is kept.
  static std::string LockPath(const std::string& storePath);

  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  explicit StoreLock(int fd) : fd(fd) {}
  int fd = -1;
};
