#include "engine/store/store_failure.h"

#include <sqlite3.h>

#include <cerrno>

namespace engine {

StoreFailure ClassifyStoreFailure(int code, int systemError) {
    // The machine's reason comes first: SQLite reports a file it cannot open for writing as
    // read-only or as unopenable, whatever the file holds. Only for those codes: after any other
    // failure the errno may be left over from an unrelated probe.
    const int primary = code & 0xff;
    const bool fromMachine = code == 0 || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                             primary == SQLITE_READONLY || primary == SQLITE_FULL;
    switch (fromMachine ? systemError : 0) {
        case EACCES:
        case EPERM:
            return StoreFailure::Denied;
        case EROFS:
            return StoreFailure::ReadOnlyDisk;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the file may grow no further: a full disk as far as the save goes
            return StoreFailure::DiskFull;
        default:
            break;
    }
    if (code == SQLITE_READONLY_DIRECTORY) return StoreFailure::ReadOnlyDisk;
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFailure::Busy;
        case SQLITE_FULL:
            return StoreFailure::DiskFull;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return StoreFailure::Denied;
        case SQLITE_OK:  // a system call of our own failed
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_PROTOCOL:
            return StoreFailure::Unusable;
        default:
            // NOTADB, CORRUPT, FORMAT, ERROR ("unsupported file format", a schema SQLite cannot
            // parse), READONLY with no reason from the machine (the header forbids writing): what
            // is wrong is in the file.
            return StoreFailure::Damaged;
    }
}

const char* DescribeStoreFailure(StoreFailure failure) {
    switch (failure) {
        case StoreFailure::Damaged:
            return "it is not a valid store";
        case StoreFailure::Busy:
            return "it is busy, another program is using it";
        case StoreFailure::DiskFull:
            return "the disk is full";
        case StoreFailure::ReadOnlyDisk:
            return "the disk is read-only";
        case StoreFailure::Denied:
            return "permission denied";
        case StoreFailure::Unusable:
            break;
    }
    return "the file cannot be used";
}

}  // namespace engine
