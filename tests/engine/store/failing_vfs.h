#pragma once
// A disk that fills up on demand: an SQLite file system, installed as the default for the life of
// the object, that passes everything to the real one but refuses writes with "disk full" while
// `Fail(true)` holds. The shared-memory index stays writable, as it lives in memory on a real
// full disk too.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace store_test {

class FailingVfs {
public:
    FailingVfs() {
        real = sqlite3_vfs_find(nullptr);
        if (real == nullptr) throw std::runtime_error("no default SQLite file system");
        vfs = *real;
        vfs.zName = "breadshop-failing";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.pAppData = this;
        vfs.xOpen = Open;
        Methods();
        if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the VFS");
    }
    ~FailingVfs() {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    void Fail(bool on) { failing.store(on); }
    int RefusedWrites() const { return refused.load(); }

private:
    struct File {
        sqlite3_file base;
        FailingVfs* owner;
        sqlite3_file* real;  // lives right behind this struct
    };

    static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* Real(sqlite3_file* file) { return Of(file)->real; }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
        auto* self = static_cast<FailingVfs*>(vfs->pAppData);
        File* file = Of(out);
        file->owner = self;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = self->real->xOpen(self->real, name, file->real, flags, outFlags);
        // Without methods SQLite closes nothing, as the real file asks when its open failed.
        file->base.pMethods = file->real->pMethods != nullptr ? &self->methods : nullptr;
        return rc;
    }

    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        FailingVfs* owner = Of(file)->owner;
        if (owner->failing.load()) {
            owner->refused.fetch_add(1);
            return SQLITE_FULL;
        }
        return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
    }

    static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
        if (Of(file)->owner->failing.load()) return SQLITE_FULL;
        return Real(file)->pMethods->xTruncate(Real(file), size);
    }

    void Methods() {
        std::memset(&methods, 0, sizeof methods);
        methods.iVersion = 3;
        methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
        };
        methods.xWrite = Write;
        methods.xTruncate = Truncate;
        methods.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
        methods.xUnlock = [](sqlite3_file* f, int level) {
            return Real(f)->pMethods->xUnlock(Real(f), level);
        };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        };
        // No memory-mapped reads or writes: every write must pass through Write.
        methods.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
            *out = nullptr;
            return SQLITE_OK;
        };
        methods.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    }

    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    std::atomic<bool> failing{false};
    std::atomic<int> refused{0};
};

}  // namespace store_test
