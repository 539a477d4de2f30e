#pragma once
#include <ctime>
#include <filesystem>

namespace engine {

// Moves a save file that is no valid store, with SQLite's companion files (-wal, -shm, -journal),
// to "<name>.corrupt-YYYYMMDD-HHMMSS" beside it, in local time `now`. A name already taken gets a
// counter ("-1", "-2", ...): a damaged file is never deleted or overwritten, so it can still be
// rescued by hand. Returns the new path; throws StoreError when the file cannot be moved.
std::filesystem::path MoveDamagedFileAside(const std::filesystem::path& path, std::time_t now);

}  // namespace engine
