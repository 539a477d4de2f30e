#include "engine/store/prefs_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/damaged_file.h"
#include "engine/store/save_lock.h"
#include "engine/store/store_failure.h"
#include "engine/store/store_file.h"

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;

const char* KindName(const PrefValue& value) {
    return std::holds_alternative<int32_t>(value) ? "an integer" : "a float";
}

// SQLite opens a file it may not write read-only without a word, and a file it may not read
// looks to it like no database: asked first, the machine says which it is.
void CheckAccess(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        close(fd);
        return;
    }
    const int error = errno;
    if (error == ENOENT) return;  // a new save
    const StoreFailure failure = ClassifyStoreFailure(0, error);
    throw StoreError("cannot open save file " + path.string() + ": " +
                     (failure == StoreFailure::Unusable
                          ? std::error_code(error, std::generic_category()).message()
                          : std::string(DescribeStoreFailure(failure))));
}

void LogKindMismatch(std::string_view key, const PrefValue& stored, const char* asked) {
    Log::Error("save key " + QuotedKey(key) + " holds " + KindName(stored) + " but was read as " + asked +
               "; using the default");
}
}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore({}, nullptr, {}, kFlushDelay));
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::filesystem::path& path,
                                                 std::chrono::milliseconds flushDelay) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) throw StoreError("cannot create save file " + path.string() + ": " + ec.message());
    }
    // A device, pipe or folder is never a save: SQLite would write its journal beside it (a
    // /dev/full-journal), and moving it aside as damaged would be worse.
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    if (std::filesystem::is_directory(status))
        throw StoreError("cannot open save file " + path.string() + ": " +
                         std::error_code(EISDIR, std::generic_category()).message());
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw StoreError("cannot open save file " + path.string() +
                         ": not a regular file (a device, pipe or socket)");
    // Before a byte of the save is read: what another game writes meanwhile would be lost.
    std::shared_ptr<SaveLock> lock = SaveLock::Take(path);
    CheckAccess(path);
    StoreFile::OpenResult opened = StoreFile::Open(path);
    if (!opened.file) {
        const std::filesystem::path aside = MoveDamagedFileAside(path, std::time(nullptr));
        Log::Error("save file " + path.string() + " is not a valid store (" + opened.damage +
                   "); moved it to " + aside.string() + " and started with fresh progress");
        opened = StoreFile::Open(path);
        if (!opened.file) throw StoreError("cannot create save file " + path.string() + ": " + opened.damage);
    }
    auto store = std::unique_ptr<PrefsStore>(
        new PrefsStore(path, std::move(opened.file), std::move(opened.rows), flushDelay));
    store->lock = std::move(lock);
    return store;
}

PrefsStore::PrefsStore(std::filesystem::path path, std::unique_ptr<StoreFile> file, std::vector<Row> rows,
                       std::chrono::milliseconds flushDelay)
    : path(std::move(path)), file(std::move(file)), flushDelay(flushDelay) {
    for (auto& [key, value] : rows) entries.emplace(std::move(key), Entry{value, false, PrefValue{}, false});
#ifdef BREADSHOP_STORE_NO_THREADS
        // No threads: EndFrame writes the batches that are due.
#else
    if (this->file) flusher = std::thread(&PrefsStore::RunFlusher, this);
#endif
}

PrefsStore::~PrefsStore() {
    {
        std::lock_guard lock(mapMutex);
        stopping = true;
    }
    flushWanted.notify_one();
    if (flusher.joinable()) flusher.join();
    Flush();
}

template <class T>
T PrefsStore::Get(std::string_view key, T defaultValue, const char* kindName) const {
    std::optional<PrefValue> value;
    {
        std::lock_guard lock(mapMutex);
        const auto it = entries.find(key);
        if (it == entries.end()) return defaultValue;
        value = it->second.value;
    }
    if (const T* number = std::get_if<T>(&*value)) return *number;
    LogKindMismatch(key, *value, kindName);
    return defaultValue;
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    return Get<int32_t>(key, defaultValue, "an integer");
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue, "a float");
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // Read back, it would stall whatever uses it; the last good value stays.
        char text[16];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        Log::Error("save key " + QuotedKey(key) + ": refused to write " + text +
                   ", not a finite number; keeping the value before it");
        return;
    }
    Set(key, value);
}

bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mapMutex);
    return entries.find(key) != entries.end();
}

std::optional<PrefValue> PrefsStore::Find(std::string_view key) const {
    std::lock_guard lock(mapMutex);
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second.value;
}

void PrefsStore::Set(std::string_view key, PrefValue value) {
    std::lock_guard lock(mapMutex);
    auto it = entries.find(key);
    if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
    it->second.value = value;
    if (file && !it->second.dirty) {
        it->second.dirty = true;
        if (dirtyEntries.empty()) firstDirtyAt = Clock::now();
        dirtyEntries.push_back(&*it);
    }
}

void PrefsStore::EndFrame() {
    if (!file) return;
    bool wakeFlusher = false;
    {
        std::lock_guard lock(mapMutex);
        // The flusher sleeps on an empty batch list only.
        wakeFlusher = endedEntries.empty() && !dirtyEntries.empty();
        EndFrameLocked();
    }
#ifdef BREADSHOP_STORE_NO_THREADS
    (void)wakeFlusher;
    // The frame is the flusher: the batch is written once its oldest write is due.
    bool due = false;
    {
        std::lock_guard lock(mapMutex);
        due = !endedEntries.empty() && Clock::now() >= firstEndedAt + flushDelay;
    }
    if (due) WritePending();
#else
    if (wakeFlusher) flushWanted.notify_one();
#endif
}

void PrefsStore::EndFrameLocked() {
    if (dirtyEntries.empty()) return;
    if (endedEntries.empty()) firstEndedAt = firstDirtyAt;
    for (EntryMap::value_type* entry : dirtyEntries) {
        entry->second.dirty = false;
        entry->second.endedValue = entry->second.value;
        if (!entry->second.ended) {
            entry->second.ended = true;
            endedEntries.push_back(entry);
        }
    }
    dirtyEntries.clear();
}

void PrefsStore::Flush() {
    if (!file) return;
    {
        std::lock_guard lock(mapMutex);
        EndFrameLocked();
    }
    WritePending();
}

std::optional<std::chrono::system_clock::time_point> PrefsStore::UnsavedSince() const {
    const int64_t ns = unsavedSinceNs.load();
    if (ns == 0) return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mapMutex);
        keys.reserve(entries.size());
        for (const auto& [key, entry] : entries) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::pair<std::string, PrefValue>> PrefsStore::Values() const {
    std::vector<std::pair<std::string, PrefValue>> values;
    {
        std::lock_guard lock(mapMutex);
        values.reserve(entries.size());
        for (const auto& [key, entry] : entries) values.emplace_back(key, entry.value);
    }
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return values;
}

void PrefsStore::RunFlusher() {
    std::unique_lock lock(mapMutex);
    while (!stopping) {
        if (endedEntries.empty()) {
            flushWanted.wait(lock);
            continue;
        }
        // Re-read after every wake: a Flush may have taken the batch and a newer frame begun one.
        const Clock::time_point due = firstEndedAt + flushDelay;
        if (Clock::now() < due) {
            flushWanted.wait_until(lock, due);
            continue;
        }
        lock.unlock();
        WritePending();
        lock.lock();
    }
}

void PrefsStore::WritePending() {
    std::lock_guard fileLock(fileMutex);
    std::vector<Row> batch;
    Clock::time_point batchBegan;
    {
        std::lock_guard lock(mapMutex);
        if (endedEntries.empty()) return;
        batchBegan = firstEndedAt;
        batch.reserve(endedEntries.size());
        for (EntryMap::value_type* entry : endedEntries) {
            entry->second.ended = false;
            batch.emplace_back(entry->first, entry->second.endedValue);
        }
        endedEntries.clear();
    }
    const std::string error = file->Write(batch);
    if (error.empty()) {
        // The batch held every change that had missed the file: the file has caught up.
        if (writeFailing) Log::Info("save file " + path.string() + " is written again");
        writeFailing = false;
        unsavedSinceNs.store(0);
        writtenBatches.fetch_add(1);
        return;
    }
    if (!writeFailing) {
        Log::Error("cannot write save file " + path.string() + ": " + error + "; will keep retrying");
        // The oldest change the file misses, in wall-clock time for the player.
        const auto since =
            std::chrono::system_clock::now() -
            std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - batchBegan);
        unsavedSinceNs.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count());
    }
    writeFailing = true;
    KeepPending(batch);
}

void PrefsStore::KeepPending(const std::vector<Row>& batch) {
    bool wakeFlusher = false;
    {
        std::lock_guard lock(mapMutex);
        for (const auto& row : batch) {
            auto it = entries.find(row.first);
            if (it == entries.end() || it->second.ended) continue;
            it->second.ended = true;
            it->second.endedValue = row.second;
            if (endedEntries.empty()) {
                firstEndedAt = Clock::now();
                wakeFlusher = true;
            }
            endedEntries.push_back(&*it);
        }
    }
    if (wakeFlusher) flushWanted.notify_one();
}

}  // namespace engine
