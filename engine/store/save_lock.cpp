#include "engine/store/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/store/store_error.h"
#include "engine/store/store_failure.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

std::mutex tableMutex;
// The locks this process holds, by save: a second Take shares the first.
std::map<std::string, std::weak_ptr<SaveLock>>& Table() {
    static std::map<std::string, std::weak_ptr<SaveLock>> table;
    return table;
}

// Who holds the lock, as the holder wrote it into the lock file; empty when unknown.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string holder(text, static_cast<size_t>(n));
    if (holder.find_first_not_of("0123456789") != std::string::npos) return {};
    return holder;
}

[[noreturn]] void Refuse(const fs::path& save, const std::string& reason) {
    throw StoreError("cannot open save file " + save.string() + ": " + reason);
}
}  // namespace

std::shared_ptr<SaveLock> SaveLock::Take(const fs::path& save) {
    std::error_code ec;
    // The lock lives beside the save, so its folder comes first.
    if (save.has_parent_path() && (fs::create_directories(save.parent_path(), ec), ec)) {
        const StoreFailure failure = ClassifyStoreFailure(0, ec.value());
        throw StoreError("cannot create save file " + save.string() + ": " +
                         (failure == StoreFailure::Unusable ? ec.message() : DescribeStoreFailure(failure)));
    }
    const fs::file_status status = fs::status(save, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) return nullptr;
    // Two names for one save (a relative path, a symlink) must meet at one lock.
    const fs::path real = fs::weakly_canonical(fs::absolute(save, ec), ec);
    const fs::path& target = ec ? save : real;
    const std::string key = target.string();

    std::lock_guard lock(tableMutex);
    if (std::shared_ptr<SaveLock> held = Table()[key].lock()) return held;

    fs::path lockPath = target;
    lockPath += ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        const StoreFailure failure = ClassifyStoreFailure(0, error);
        Refuse(save, failure == StoreFailure::Damaged || failure == StoreFailure::Unusable
                         ? "cannot make its lock " + lockPath.string() + ": " +
                               std::error_code(error, std::generic_category()).message()
                         : DescribeStoreFailure(failure));
    }
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? HolderOf(fd) : std::string();
        close(fd);
        if (error == EWOULDBLOCK)
            Refuse(save, "another game has it open" + (holder.empty() ? "" : " (process " + holder + ")") +
                             "; close that game first");
        Refuse(save, "cannot lock it: " + std::error_code(error, std::generic_category()).message());
    }
    // For the message a second game prints; the lock itself is what counts.
    const std::string pid = std::to_string(getpid());
    if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // A full disk may refuse even these few bytes; the lock holds all the same.
    }
    std::shared_ptr<SaveLock> taken(new SaveLock(fd, key));
    Table()[key] = taken;
    return taken;
}

SaveLock::~SaveLock() {
    std::lock_guard lock(tableMutex);
    auto it = Table().find(key);
    if (it != Table().end() && it->second.expired()) Table().erase(it);
    close(fd);
}

}  // namespace engine
