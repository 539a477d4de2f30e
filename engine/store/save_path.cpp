/*
 * Builds a folder path by trying the named variable, then HOME, then the account database, and
 * throws StoreError when all three give nothing; it only joins paths, so creating the folder is
 * left to the caller.
 */
#include "engine/store/save_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/store/store_error.h"

namespace engine {

std::filesystem::path UserFolder(const char* variable, const std::filesystem::path& underHome,
                                 std::string_view purpose) {
    if (const char* value = std::getenv(variable); value != nullptr) {
        std::filesystem::path folder(value);
        // An empty value makes an empty path, which is not absolute, so it falls through to HOME
        // just as "data/x" does.
        if (folder.is_absolute()) return folder;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home / underHome;
    // Services and some launchers start us without HOME; the account database still knows it.
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir != nullptr && *account->pw_dir != '\0') {
        return account->pw_dir / underHome;
    }
    throw StoreError("cannot find a folder for " + std::string(purpose) + ": neither " + variable +
                     " nor HOME is set");
}

std::filesystem::path DefaultSavePath() {
    return UserFolder("XDG_DATA_HOME", ".local/share", "the save file") / "breadshop" / "save.db";
}

}  // namespace engine
