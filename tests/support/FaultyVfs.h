#pragma once
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

// An SQLite file layer over the real one that fails on demand: writes with a full disk, syncs
// with an I/O error, reads with an I/O error, the shared-memory index as if the folder could
// not take it, and the database opened read-only as a write-protected file would be. While it
// is installed it is SQLite's default, so ProgressStore::Open uses it without knowing; a test
// needs no root and no full disk to see the store's answer to each fault.
//
//   FaultyVfs vfs;                 // installed for the object's lifetime
//   vfs.failWrites = true;         // every write of the database or its WAL: SQLITE_FULL
class FaultyVfs {
 public:
  bool failWrites = false;
  bool failSyncs = false;
  bool failReads = false;
  bool failSharedMemory = false;
  bool readOnly = false;
  // Faults reported so far, to check that a test reached the layer at all.
  int faults = 0;

  FaultyVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    std::memset(&vfs_, 0, sizeof vfs_);
    vfs_.iVersion = 1;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "legion-faulty";
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
      return Real(v)->xDelete(Real(v), name, sync);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
      return Real(v)->xAccess(Real(v), name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
      return Real(v)->xFullPathname(Real(v), name, n, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) { return Real(v)->xDlOpen(Real(v), name); };
    vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) { Real(v)->xDlError(Real(v), n, out); };
    vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* name) {
      return Real(v)->xDlSym(Real(v), h, name);
    };
    vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { Real(v)->xDlClose(Real(v), h); };
    vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
      return Real(v)->xRandomness(Real(v), n, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* v, int us) { return Real(v)->xSleep(Real(v), us); };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
      return Real(v)->xCurrentTime(Real(v), out);
    };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
      return Real(v)->xGetLastError ? Real(v)->xGetLastError(Real(v), n, out) : 0;
    };
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

 private:
  struct File {
    sqlite3_file base;
    FaultyVfs* owner;
    sqlite3_file* real;
  };

  static sqlite3_vfs* Real(sqlite3_vfs* v) { return Owner(v)->real_; }
  static FaultyVfs* Owner(sqlite3_vfs* v) { return static_cast<FaultyVfs*>(v->pAppData); }
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* R(sqlite3_file* f) { return Of(f)->real; }
  // The fault as the system would report it: SQLite's code, and the errno the real layer
  // would have left for SQLite to ask about.
  static int Fault(sqlite3_file* f, int code, int systemError = EIO) {
    ++Of(f)->owner->faults;
    errno = systemError;
    return code;
  }

  static int Open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* shim = Of(file);
    shim->owner = Owner(v);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->base.pMethods = nullptr;
    if (shim->owner->readOnly && (flags & SQLITE_OPEN_MAIN_DB))
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = Real(v)->xOpen(Real(v), name, shim->real, flags, outFlags);
    if (shim->real->pMethods) shim->base.pMethods = &kMethods;
    return rc;
  }

  // Defined below the class: its functions use Of() and the owner's fields, which a
  // compiler may only look into once FaultyVfs is complete (clang insists).
  static const sqlite3_io_methods kMethods;

  sqlite3_vfs vfs_;
  sqlite3_vfs* real_;
};

inline constexpr sqlite3_io_methods FaultyVfs::kMethods = {
    2,
    [](sqlite3_file* f) {
      const int rc = R(f)->pMethods->xClose(R(f));
      f->pMethods = nullptr;
      return rc;
    },
    [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
      if (Of(f)->owner->failReads) return Fault(f, SQLITE_IOERR_READ);
      return R(f)->pMethods->xRead(R(f), out, n, at);
    },
    [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
      if (Of(f)->owner->failWrites) return Fault(f, SQLITE_FULL, ENOSPC);
      return R(f)->pMethods->xWrite(R(f), in, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return R(f)->pMethods->xTruncate(R(f), size); },
    [](sqlite3_file* f, int flags) {
      if (Of(f)->owner->failSyncs) return Fault(f, SQLITE_IOERR_FSYNC);
      return R(f)->pMethods->xSync(R(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); },
    [](sqlite3_file* f, int lock) { return R(f)->pMethods->xLock(R(f), lock); },
    [](sqlite3_file* f, int lock) { return R(f)->pMethods->xUnlock(R(f), lock); },
    [](sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); },
    [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
    [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      // A disk too full for the 32 KB index file.
      if (Of(f)->owner->failSharedMemory) return Fault(f, SQLITE_IOERR_SHMSIZE, ENOSPC);
      return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
    },
    [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
    [](sqlite3_file* f, int remove) { return R(f)->pMethods->xShmUnmap(R(f), remove); },
    nullptr,
    nullptr,
};
