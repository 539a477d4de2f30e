#pragma once
// Why SQLite could not use a save file, in the terms the game acts on: a file that is itself no
// save is moved aside and play starts fresh; any other failure leaves the file where it is and
// refuses it, since the file may hold good progress the machine just will not let us reach now.

namespace engine {

enum class StoreFailure {
    Damaged,       // not a save this build can read and write: another format, damaged, cut short
    Busy,          // another program or game holds it
    DiskFull,      // no room for what must be written
    ReadOnlyDisk,  // the file system takes no writes
    Denied,        // the account may not read or write it
    Unusable,      // anything else the machine reports (an I/O error, a folder, out of memory)
};

// `code` is SQLite's (extended) result code, or 0 for a system call of our own; `systemError` the
// errno behind it, or 0.
StoreFailure ClassifyStoreFailure(int code, int systemError);

// The words for a failure other than Damaged, to follow "cannot open save file X: ".
const char* DescribeStoreFailure(StoreFailure failure);

}  // namespace engine
