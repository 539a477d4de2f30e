#pragma once
// The SQLite side of PrefsStore: one table of (key, kind, value) rows and a schema table that
// tells our files from any other database.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class StoreFile {
public:
    using Row = std::pair<std::string, PrefValue>;

    struct OpenResult {
        std::unique_ptr<StoreFile> file;  // empty when the file is no valid store
        std::vector<Row> rows;            // every key the file holds
        std::string damage;               // why the file is no valid store
    };

    // Opens or creates the file and loads its rows. A file that is not a valid store (not a
    // database, damaged, another schema) comes back without `file` and with `damage` set; it is
    // left untouched. Rows that do not fit a kind are logged and skipped. Throws StoreError when
    // the file cannot be opened or created at all (no permission, locked, a folder).
    static OpenResult Open(const std::filesystem::path& path);
    ~StoreFile();

    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Writes the rows in one transaction. Returns an empty string, or what went wrong (nothing
    // of the batch is then written).
    std::string Write(std::span<const Row> rows);

private:
    explicit StoreFile(sqlite3* db);

    sqlite3* db;
    // Prepared once at open; finalized before the connection closes.
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

}  // namespace engine
