#include "engine/store/store_failure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <string>

#include "engine/core/log.h"
#include "engine/store/prefs_store.h"
#include "engine/store/store_test_files.h"

namespace engine {
namespace {
using store_test::TempFolder;

// What SQLite says when a save cannot be used, and what the game makes of it: only a file that
// is itself no save is moved aside; a file the machine will not let us use is left as it is.
TEST(StoreFailureTest, OnlyAFileThatIsNoSaveCountsAsDamaged) {
    struct Case {
        int code;
        int systemError;
        StoreFailure expected;
    };
    const Case cases[] = {
        {SQLITE_NOTADB, 0, StoreFailure::Damaged},
        {SQLITE_CORRUPT, 0, StoreFailure::Damaged},
        {SQLITE_ERROR, 0, StoreFailure::Damaged},     // "unsupported file format"
        {SQLITE_READONLY, 0, StoreFailure::Damaged},  // the header's write version
        {SQLITE_FORMAT, 0, StoreFailure::Damaged},
        {SQLITE_BUSY, 0, StoreFailure::Busy},
        {SQLITE_BUSY_SNAPSHOT, 0, StoreFailure::Busy},
        {SQLITE_LOCKED, 0, StoreFailure::Busy},
        {SQLITE_FULL, 0, StoreFailure::DiskFull},
        {SQLITE_IOERR_WRITE, ENOSPC, StoreFailure::DiskFull},
        {SQLITE_IOERR_WRITE, EDQUOT, StoreFailure::DiskFull},
        {SQLITE_IOERR_WRITE, EFBIG, StoreFailure::DiskFull},
        {SQLITE_READONLY, EROFS, StoreFailure::ReadOnlyDisk},
        {SQLITE_CANTOPEN, EROFS, StoreFailure::ReadOnlyDisk},
        {SQLITE_READONLY_DIRECTORY, 0, StoreFailure::ReadOnlyDisk},
        {SQLITE_CANTOPEN, EACCES, StoreFailure::Denied},
        {SQLITE_READONLY, EACCES, StoreFailure::Denied},
        {SQLITE_IOERR_READ, EPERM, StoreFailure::Denied},
        {SQLITE_PERM, 0, StoreFailure::Denied},
        {SQLITE_AUTH, 0, StoreFailure::Denied},
        {SQLITE_CANTOPEN, EISDIR, StoreFailure::Unusable},
        {SQLITE_IOERR_READ, EIO, StoreFailure::Unusable},
        {SQLITE_NOMEM, 0, StoreFailure::Unusable},
        // An errno left over from a probe says nothing about a file SQLite found no database in.
        {SQLITE_ERROR, EACCES, StoreFailure::Damaged},
        {SQLITE_NOTADB, EROFS, StoreFailure::Damaged},
        // A system call of the game's own.
        {0, EACCES, StoreFailure::Denied},
        {0, EROFS, StoreFailure::ReadOnlyDisk},
        {0, ENOTDIR, StoreFailure::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sqlite3_errstr(c.code)) + " errno " + std::to_string(c.systemError));
        EXPECT_EQ(ClassifyStoreFailure(c.code, c.systemError), c.expected);
    }
}

// Another program in the middle of writing the save (a backup tool, a second copy of the game
// started by hand) makes it busy, not damaged.
TEST(StoreFailureTest, ASaveAnotherProgramIsWritingIsRefusedAsBusyAndLeftWhereItIs) {
    TempFolder folder;
    const auto path = folder / "save.db";
    PrefsStore::OpenFile(path)->SetInt("TotalCash", 9);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 10", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto names = folder.Names();
    try {
        PrefsStore::OpenFile(path);
        ADD_FAILURE() << "a busy save was opened";
    } catch (const StoreError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find("busy"), std::string::npos) << message;
    }
    EXPECT_EQ(folder.Names(), names);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("TotalCash", 0), 9);
}

}  // namespace
}  // namespace engine
