#include "engine/store/damaged_file.h"

#include <array>
#include <string>
#include <system_error>

#include "engine/store/store_error.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A stale write-ahead log left beside a fresh database would be replayed into it, so the
// companions travel with the damaged file.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // A dangling symlink still takes the name.
    return fs::exists(fs::symlink_status(path, ec));
}

bool NameIsFree(const fs::path& target) {
    if (Exists(target)) return false;
    for (const char* suffix : kCompanionSuffixes)
        if (Exists(WithSuffix(target, suffix))) return false;
    return true;
}

void Move(const fs::path& from, const fs::path& to, const fs::path& saveFile) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        throw StoreError("cannot move damaged save file " + saveFile.string() + " aside to " + to.string() +
                         ": " + ec.message());
    }
}
}  // namespace

fs::path MoveDamagedFileAside(const fs::path& path, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const std::string base = path.filename().string() + ".corrupt-" + stamp;
    fs::path target = path.parent_path() / base;
    for (int counter = 1; !NameIsFree(target); ++counter)
        target = path.parent_path() / (base + "-" + std::to_string(counter));

    // Companions first: should the main file then fail to move, the next start finds it damaged
    // again and retries, rather than pairing an old log with a fresh file.
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = WithSuffix(path, suffix);
        if (Exists(companion)) Move(companion, WithSuffix(target, suffix), path);
    }
    Move(path, target, path);
    return target;
}

}  // namespace engine
