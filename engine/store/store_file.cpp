#include "engine/store/store_file.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/store_error.h"
#include "engine/store/store_failure.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

constexpr const char* kSchemaName = "breadshop-prefs";
constexpr int64_t kSchemaVersion = 1;
// Another instance of the game holding the write lock gets this long before we give up.
constexpr int kBusyTimeoutMs = 2000;

// The log is folded back into the file every this many pages (about 400 KB), not SQLite's 1,000
// (4 MB), and cut back to kLogSizeLimit after: on a disk with little room the log must not be
// what fills it.
constexpr int kCheckpointPages = 100;
constexpr int64_t kLogSizeLimit = 512 * 1024;
constexpr uintmax_t kSmallestPage = 512;

constexpr const char* kIntKind = "int";
constexpr const char* kFloatKind = "float";

// Thrown while opening once the file turns out to be no valid store.
struct Damage {
    std::string reason;
};

// Runs a statement that returns no rows and leaves it ready for the next run.
int Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
}

std::string TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        case SQLITE_NULL:
            return "null";
    }
    return "unknown";
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// The state of one Open call: turns SQLite failures into Damage or StoreError.
class Opening {
public:
    Opening(sqlite3* db, const fs::path& path, bool existed) : db(db), path(path), existed(existed) {}

    // Whatever the damage to its format, a file that is no save is moved aside; a save the
    // machine will not let us use now (busy, a full or read-only disk, no permission) is left
    // where it is, as it may hold good progress.
    [[noreturn]] void Fail(int rc) const {
        std::string reason = sqlite3_errmsg(db);
        const int systemError = sqlite3_system_errno(db);
        const StoreFailure failure = ClassifyStoreFailure(rc, systemError);
        if (failure == StoreFailure::Damaged) {
            if ((rc & 0xff) == SQLITE_READONLY) reason = "its header forbids writing (" + reason + ")";
            throw Damage{reason};
        }
        if (failure != StoreFailure::Unusable) {
            reason = DescribeStoreFailure(failure);
        } else if (const int primary = rc & 0xff;
                   (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && systemError != 0) {
            // The OS error says why ("Is a directory"); for other failures it may be left over
            // from an unrelated probe.
            reason = std::error_code(systemError, std::generic_category()).message();
        }
        throw StoreError(std::string(existed ? "cannot open save file " : "cannot create save file ") +
                         path.string() + ": " + reason);
    }

    sqlite3_stmt* Prepare(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (const int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); rc != SQLITE_OK) Fail(rc);
        return statement;
    }

    // A query against tables whose columns we have not seen yet: an error is a foreign schema.
    sqlite3_stmt* PrepareSchemaQuery(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if ((rc & 0xff) == SQLITE_ERROR)
            throw Damage{std::string("unexpected schema: ") + sqlite3_errmsg(db)};
        if (rc != SQLITE_OK) Fail(rc);
        return statement;
    }

    void Exec(const char* sql) const {
        if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) Fail(rc);
    }

    sqlite3* db;
    const fs::path& path;
    bool existed;
};

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

uint32_t BigEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// SQLite reads pages missing at the end of a file as zeros, so a file cut short by a copy or a
// sync that stopped early would read back wrong values without an error. The file header counts
// the pages (offsets 16 and 28; trusted only while the change counter at 24 matches offset 92),
// so once any write-ahead log has been folded in, the file must hold exactly that many.
void CheckWholeFile(const Opening& open) {
    std::error_code ec;
    fs::path log = open.path;
    log += "-wal";
    if (fs::file_size(log, ec) > 0 && !ec) {
        Statement checkpoint(open.Prepare("PRAGMA wal_checkpoint(FULL)"));
        if (const int rc = sqlite3_step(checkpoint.get()); rc != SQLITE_ROW) open.Fail(rc);
        const bool busy = sqlite3_column_int(checkpoint.get(), 0) != 0;
        const int logFrames = sqlite3_column_int(checkpoint.get(), 1);
        const int copiedFrames = sqlite3_column_int(checkpoint.get(), 2);
        // Another instance still writing: its log holds pages the file does not have yet.
        if (busy || logFrames != copiedFrames) return;
    }

    std::ifstream in(open.path, std::ios::binary);
    unsigned char header[100];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return;  // SQLite's own checks judge it
    const uintmax_t size = fs::file_size(open.path, ec);
    if (ec) return;
    uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    const uint32_t pageCount = BigEndian(header + 28, 4);
    const bool countValid = pageCount != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
    if (!countValid || pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return;
    const uintmax_t expected = uintmax_t{pageCount} * pageSize;
    if (size == expected) return;
    throw Damage{"the file holds " + std::to_string(size) + " bytes but its header counts " +
                 std::to_string(pageCount) + " pages of " + std::to_string(pageSize) + " bytes (" +
                 std::to_string(expected) +
                 " bytes): " + (size < expected ? "it was cut short" : "bytes were added")};
}

// SQLite reads a file shorter than its smallest page as an empty database and would write a
// fresh store over it; no save is ever that short (an empty file is a new one, still unwritten).
void CheckNotTooShort(const Opening& open) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(open.path, ec);
    if (ec || size == 0 || size >= kSmallestPage) return;
    throw Damage{"the file holds " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                 ", fewer than the smallest save"};
}

// Returns true when the file holds no tables yet: a new file, or one whose creation was cut
// short (creation is one transaction, so nothing is ever half made).
bool CheckExisting(const Opening& open) {
    CheckNotTooShort(open);
    // First: a file cut short fails the later reads with vaguer words.
    CheckWholeFile(open);
    Statement tables(open.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'"));
    std::set<std::string> names;
    int rc;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) names.insert(ColumnText(tables.get(), 0));
    if (rc != SQLITE_DONE) open.Fail(rc);
    if (names.empty()) return true;

    Statement check(open.Prepare("PRAGMA integrity_check(5)"));
    std::string problems;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        const std::string line = ColumnText(check.get(), 0);
        if (line == "ok") continue;
        problems += problems.empty() ? line : "; " + line;
    }
    if (rc != SQLITE_DONE) open.Fail(rc);
    if (!problems.empty()) throw Damage{"integrity check failed: " + problems};

    if (!names.contains("store_schema"))
        throw Damage{"no store_schema table, this is another program's database"};
    Statement schema(open.PrepareSchemaQuery("SELECT name, version FROM store_schema"));
    std::string foundName;
    int64_t foundVersion = 0;
    int schemaRows = 0;
    while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        ++schemaRows;
        foundName = ColumnText(schema.get(), 0);
        foundVersion = sqlite3_column_int64(schema.get(), 1);
    }
    if (rc != SQLITE_DONE) open.Fail(rc);
    if (schemaRows != 1)
        throw Damage{"store_schema holds " + std::to_string(schemaRows) + " rows instead of 1"};
    if (foundName != kSchemaName || foundVersion != kSchemaVersion) {
        throw Damage{"schema '" + foundName + "' version " + std::to_string(foundVersion) +
                     ", this build reads '" + kSchemaName + "' version " + std::to_string(kSchemaVersion)};
    }
    if (!names.contains("prefs")) throw Damage{"no prefs table"};
    return false;
}

void CreateSchema(const Opening& open) {
    open.Exec("BEGIN IMMEDIATE");
    open.Exec(
        "CREATE TABLE store_schema (name TEXT NOT NULL, version INTEGER NOT NULL);"
        // No declared type for value: integers stay INTEGER and floats REAL, unconverted.
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;");
    Statement insert(open.Prepare("INSERT INTO store_schema (name, version) VALUES (?1, ?2)"));
    sqlite3_bind_text(insert.get(), 1, kSchemaName, -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert.get(), 2, kSchemaVersion);
    if (const int rc = sqlite3_step(insert.get()); rc != SQLITE_DONE) open.Fail(rc);
    open.Exec("COMMIT");
}

// The value of a row as its kind says, or nothing with the problem described.
std::optional<PrefValue> ReadValue(sqlite3_stmt* row, const std::string& kind, std::string& problem) {
    const int type = sqlite3_column_type(row, 2);
    if (kind == kIntKind) {
        if (type != SQLITE_INTEGER) {
            problem = "an integer key holding a " + TypeName(type) + " value";
            return std::nullopt;
        }
        const int64_t value = sqlite3_column_int64(row, 2);
        problem = IntPrefProblem(value);
        if (!problem.empty()) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    if (kind == kFloatKind) {
        // Nothing the game keeps is endless or undefined: such a value would stall whatever
        // reads it (a speed the physics refuses every step). SQLite keeps a NaN as NULL.
        if (type == SQLITE_NULL) {
            problem = "a float key holding NaN, not a finite number";
            return std::nullopt;
        }
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
            problem = "a float key holding a " + TypeName(type) + " value";
            return std::nullopt;
        }
        const double value = sqlite3_column_double(row, 2);
        problem = FloatPrefProblem(value);
        if (!problem.empty()) return std::nullopt;
        return static_cast<float>(value);
    }
    problem = "unknown kind '" + kind + "'";
    return std::nullopt;
}

std::vector<StoreFile::Row> LoadRows(const Opening& open) {
    Statement select(open.PrepareSchemaQuery("SELECT key, kind, value FROM prefs"));
    std::vector<StoreFile::Row> rows;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key = ColumnText(select.get(), 0);
        std::string problem;
        std::optional<PrefValue> value = ReadValue(select.get(), ColumnText(select.get(), 1), problem);
        if (!value) {
            // One odd row (an edited file) is no reason to throw away the rest of the progress.
            Log::Error("save file " + open.path.string() + ": ignoring key " + QuotedKey(key) + ": " +
                       problem);
            continue;
        }
        rows.emplace_back(std::move(key), *value);
    }
    if (rc != SQLITE_DONE) open.Fail(rc);
    return rows;
}
}  // namespace

StoreFile::StoreFile(sqlite3* db) : db(db) {}

StoreFile::~StoreFile() {
    for (sqlite3_stmt* statement : {begin, commit, rollback, upsert}) sqlite3_finalize(statement);
    // The last connection to close checkpoints the write-ahead log into the file.
    sqlite3_close(db);
}

StoreFile::OpenResult StoreFile::Open(const fs::path& path) {
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owns the handle from here, even a failed one, so every way out closes it.
    std::unique_ptr<StoreFile> file(new StoreFile(db));
    const Opening open(db, path, existed);
    try {
        if (db == nullptr) throw StoreError("cannot open save file " + path.string() + ": out of memory");
        if (rc != SQLITE_OK) open.Fail(sqlite3_extended_errcode(db));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        const bool fresh = CheckExisting(open);

        // Write-ahead log with synchronous=NORMAL: a commit is done once it is in the log in the
        // OS's cache, so a killed process loses no commit and never leaves a damaged file. Only
        // a power cut can lose the last commits (still without damage); a game accepts that for
        // not waiting on the disk.
#ifdef __EMSCRIPTEN__
        // The browser's file system has no shared memory: the log's index lives in the process,
        // which is the only one to open the save (the page refuses a second tab).
        open.Exec("PRAGMA locking_mode = EXCLUSIVE");
#endif
        Statement journal(open.Prepare("PRAGMA journal_mode = WAL"));
        if (sqlite3_step(journal.get()) == SQLITE_ROW && ColumnText(journal.get(), 0) != "wal") {
            Log::Warning("save file " + path.string() +
                         ": the write-ahead log is not available here, using " +
                         ColumnText(journal.get(), 0) + " journaling");
        }
        if (const int journalRc = sqlite3_reset(journal.get()); journalRc != SQLITE_OK) open.Fail(journalRc);
        journal.reset();
        open.Exec("PRAGMA synchronous = NORMAL");
        open.Exec(("PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages)).c_str());
        open.Exec(("PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimit)).c_str());

        if (fresh) CreateSchema(open);
        std::vector<Row> rows = LoadRows(open);
        // A file that reads but can never be written (its header says so, the disk is full)
        // would play on and save nothing: one empty write now tells.
        open.Exec("BEGIN IMMEDIATE; UPDATE store_schema SET version = version; COMMIT");

        file->begin = open.Prepare("BEGIN IMMEDIATE");
        file->commit = open.Prepare("COMMIT");
        file->rollback = open.Prepare("ROLLBACK");
        file->upsert = open.Prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
        return {std::move(file), std::move(rows), {}};
    } catch (const Damage& damage) {
        return {nullptr, {}, damage.reason};
    }
}

std::string StoreFile::Write(std::span<const Row> rows) {
    if (Run(begin) != SQLITE_DONE) return sqlite3_errmsg(db);
    for (const auto& [key, value] : rows) {
        sqlite3_stmt* statement = upsert;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int32_t* number = std::get_if<int32_t>(&value)) {
            sqlite3_bind_text(statement, 2, kIntKind, -1, SQLITE_STATIC);
            sqlite3_bind_int(statement, 3, *number);
        } else {
            const float real = std::get<float>(value);
            sqlite3_bind_text(statement, 2, kFloatKind, -1, SQLITE_STATIC);
            // A float is exactly representable as a double, so REAL keeps it bit for bit.
            // PrefsStore never hands over a non-finite one.
            sqlite3_bind_double(statement, 3, static_cast<double>(real));
        }
        const int rc = Run(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE) {
            std::string error = sqlite3_errmsg(db);
            Run(rollback);
            return error;
        }
    }
    if (Run(commit) != SQLITE_DONE) {
        std::string error = sqlite3_errmsg(db);
        if (sqlite3_get_autocommit(db) == 0) Run(rollback);
        return error;
    }
    return {};
}

}  // namespace engine
