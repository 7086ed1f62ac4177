#pragma once
// FaultyDisk: while alive, every SQLite file in the process goes through a
// disk that can be told to fail: writes fail as on a full disk (or with an
// I/O error), the journal's index file cannot grow, or files open read-only
// as they do without write permission. Reads always work. It wraps the
// default VFS, so the store under test needs no hook of its own.
#include <sqlite3.h>

#include <cstring>

namespace engine::test {

class FaultyDisk {
 public:
  FaultyDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "sawdash-faulty-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, /*makeDflt=*/1);
    Current() = this;
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    Current() = nullptr;
  }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  /// From now on writes fail with `code` (SQLITE_FULL: the disk is full); SQLITE_OK heals the disk.
  void FailWrites(int code = SQLITE_FULL) { writeError_ = code; }
  /// Files opened from now on can only be read, as without write permission.
  void DenyWriting(bool deny = true) { denyWriting_ = deny; }
  /// Writes that failed so far.
  int FailedWrites() const { return failedWrites_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  static FaultyDisk*& Current() {
    static FaultyDisk* current = nullptr;
    return current;
  }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  // Whether the disk refuses this write (counting it).
  static bool Refuse() {
    FaultyDisk* disk = Current();
    if (!disk || disk->writeError_ == SQLITE_OK) return false;
    ++disk->failedWrites_;
    return true;
  }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    if (disk->denyWriting_ && (flags & SQLITE_OPEN_READWRITE)) {
      // What the default disk does when the file may not be written: open it read-only.
      if (flags & SQLITE_OPEN_MAIN_DB)
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      else
        return SQLITE_CANTOPEN;
    }
    const int rc = disk->real_->xOpen(disk->real_, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
      file->pMethods = nullptr;
      return rc;
    }
    disk->methods_ = *f->real->pMethods;
    disk->methods_.xClose = &Close;
    disk->methods_.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
      return Real(f)->pMethods->xRead(Real(f), buf, n, at);
    };
    disk->methods_.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
      if (Refuse()) return Current()->writeError_;
      return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
    };
    disk->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      return Real(f)->pMethods->xTruncate(Real(f), size);
    };
    disk->methods_.xSync = [](sqlite3_file* f, int flags) {
      return Real(f)->pMethods->xSync(Real(f), flags);
    };
    disk->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Real(f)->pMethods->xFileSize(Real(f), size);
    };
    disk->methods_.xLock = [](sqlite3_file* f, int level) {
      return Real(f)->pMethods->xLock(Real(f), level);
    };
    disk->methods_.xUnlock = [](sqlite3_file* f, int level) {
      return Real(f)->pMethods->xUnlock(Real(f), level);
    };
    disk->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    disk->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    disk->methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    disk->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    // The journal's index lives in shared memory backed by a file; on a full
    // disk that file cannot grow.
    disk->methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      if (extend && Refuse()) return SQLITE_IOERR_SHMSIZE;
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    };
    disk->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    disk->methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    disk->methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    };
    disk->methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), at, n, out);
    };
    disk->methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
      return Real(f)->pMethods->xUnfetch(Real(f), at, p);
    };
    file->pMethods = &disk->methods_;
    return SQLITE_OK;
  }

  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  int writeError_ = SQLITE_OK;
  bool denyWriting_ = false;
  int failedWrites_ = 0;
};

}  // namespace engine::test
