#pragma once
// One game per save file. Two games writing one save end with a mix of both (one game's upgrade
// beside the other's wallet) or with one game's progress lost, so the second to open a save is
// refused. The lock is the OS's own (flock on "<save>.lock" beside the file): it goes with the
// process, so a killed game never leaves its save locked, and the lock file's existence means
// nothing. Within one process the lock is shared: a relaunch or a reset opens the save again
// while the game still holds it.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class SaveLock {
public:
    // Takes the lock of the save at `save` (the file need not exist yet), or shares the one this
    // process already holds. Throws StoreError naming the save when another process holds it
    // ("another game has it open") or when the lock cannot be made (permission, read-only disk).
    // A save that is no regular file (a device) gets no lock: nothing beside it is created.
    static std::shared_ptr<SaveLock> Take(const std::filesystem::path& save);
    ~SaveLock();

    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    SaveLock(int fd, std::string key) : fd(fd), key(std::move(key)) {}

    int fd;
    std::string key;  // the save's absolute path, as the process's table knows it
};

}  // namespace engine
