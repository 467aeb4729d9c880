/*
 * Keeps two processes from using one progress store at once by holding an exclusive flock on a
 * file beside it. Acquire makes the folder if needed, then opens, checks and locks that file, and
 * returns an object whose destructor releases the lock by closing the descriptor. In the browser
 * no lock is taken and the object holds -1.
 */
#include "platform/store/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/PrintableText.h"

namespace fs = std::filesystem;

std::string StoreLock::LockPath(const std::string& storePath) {
  return storePath + ".lock";
}

std::unique_ptr<StoreLock> StoreLock::Acquire(const std::string& storePath, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = PrintableText(storePath) + ": " + what;
    return nullptr;
  };
#ifdef __EMSCRIPTEN__
  (void)fail;
  return std::unique_ptr<StoreLock>(new StoreLock(-1));
#else
  std::error_code ec;
  const fs::path directory = fs::path(storePath).parent_path();
  if (!directory.empty() && !fs::is_directory(directory, ec)) {
    fs::create_directories(directory, ec);
    if (ec)
      return fail("cannot create directory " + PrintableText(directory.string()) + ": " +
                  ec.message());
  }
  const std::string lockPath = LockPath(storePath);
  const std::string shown = PrintableText(lockPath);
  // Not followed through a link, never blocking on a FIFO: the lock file is ours alone.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0644);
  // A read-only lock file (or one on a read-only mount) still takes an flock.
  int cause = fd < 0 ? errno : 0;
  if (fd < 0 && (cause == EACCES || cause == EROFS))
    fd = ::open(lockPath.c_str(), O_RDONLY | flags);
  // The cause is still the first open's errno, so a failed read-only retry does not hide it.
  if (fd < 0)
    return fail("cannot open progress store: cannot create its lock file " + shown + ": " +
                std::strerror(cause));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("cannot open progress store: its lock file " + shown + " is not a regular file");
  }
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; only an
  // interrupted call is repeated.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EINTR) continue;
    ::close(fd);
    if (e == EWOULDBLOCK) return fail("progress in use by another game (it holds " + shown + ")");
    return fail("cannot open progress store: cannot lock " + shown + ": " + std::strerror(e));
  }
  return std::unique_ptr<StoreLock>(new StoreLock(fd));
#endif
}

StoreLock::~StoreLock() {
  // The lock file stays on disk: unlinking it could let one process hold the old file while
  // another creates and locks a new one.
  if (fd >= 0) ::close(fd);
}
