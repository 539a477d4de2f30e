#include "engine/store/save_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/store/store_error.h"

namespace engine {
namespace {
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // Services and some launchers start us without HOME; the account database still knows it.
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir != nullptr && *account->pw_dir != '\0') {
        return account->pw_dir;
    }
    throw StoreError("cannot find a folder for the save file: neither XDG_DATA_HOME nor HOME is set");
}
}  // namespace

std::filesystem::path DefaultSavePath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr) {
        std::filesystem::path folder(data);
        if (folder.is_absolute()) return folder / "breadshop" / "save.db";
    }
    return HomeFolder() / ".local" / "share" / "breadshop" / "save.db";
}

}  // namespace engine
