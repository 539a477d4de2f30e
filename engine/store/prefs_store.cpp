#include "engine/store/prefs_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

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

// Everything the store holds and its flusher, out of the header: most of the game includes it,
// and the thread, the file system and the locks are this file's business.
struct PrefsStore::Impl {
    using Row = std::pair<std::string, PrefValue>;

    Impl(std::filesystem::path path, std::unique_ptr<StoreFile> file, std::vector<Row> rows,
         std::chrono::milliseconds flushDelay);
    ~Impl();  // flushes and stops the flusher

    template <class T>
    T Get(std::string_view key, T defaultValue, const char* kindName) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    std::optional<PrefValue> Find(std::string_view key) const;
    void EndFrame();
    void Flush();
    std::optional<std::chrono::system_clock::time_point> UnsavedSince() const;
    std::vector<std::string> Keys() const;
    std::vector<std::pair<std::string, PrefValue>> Values() const;

    void Set(std::string_view key, PrefValue value);
    void RunFlusher();
    // Under mapMutex: moves the current frame's writes into the flusher's batch.
    void EndFrameLocked();
    // Takes the ended frames' changes and writes them as one transaction.
    void WritePending();
    // Hands the keys of a failed batch to the flusher again, unless a later frame did.
    void KeepPending(const std::vector<Row>& batch);

    struct Entry {
        PrefValue value;
        bool dirty = false;    // changed in the current frame (listed in dirtyEntries)
        PrefValue endedValue;  // the value at the end of the last frame that changed it
        bool ended = false;    // endedValue waits for the flusher (listed in endedEntries)
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // Node-based, so the dirty list may point at entries across rehashes; keys are never erased.
    using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    const std::filesystem::path path;
    // One game per save, held until the file below has closed.
    std::shared_ptr<SaveLock> lock;
    const std::unique_ptr<StoreFile> file;  // empty for InMemory
    const std::chrono::milliseconds flushDelay;

    // Guards the map, the batch lists and the flusher's wake-up state; held only briefly.
    mutable std::mutex mapMutex;
    std::condition_variable flushWanted;
    EntryMap entries;
    std::vector<EntryMap::value_type*> dirtyEntries;  // written in the current frame
    std::chrono::steady_clock::time_point firstDirtyAt;
    std::vector<EntryMap::value_type*> endedEntries;  // ended frames not yet written
    // The promise runs from the write, not from the end of its frame.
    std::chrono::steady_clock::time_point firstEndedAt;
    bool stopping = false;

    // Held for a whole write, so batches reach the file in the order they were taken.
    std::mutex fileMutex;
    bool writeFailing = false;  // guarded by fileMutex; a failing disk is reported once
    // The oldest change the file misses, in nanoseconds of the system clock; 0 when none.
    std::atomic<int64_t> unsavedSinceNs{0};
    std::atomic<uint64_t> writtenBatches{0};

    std::thread flusher;
};

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore(
        std::make_unique<Impl>(std::filesystem::path{}, nullptr, std::vector<Impl::Row>{}, kFlushDelay)));
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& pathText,
                                                 std::chrono::milliseconds flushDelay) {
    const std::filesystem::path path(pathText);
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
    auto impl = std::make_unique<Impl>(path, std::move(opened.file), std::move(opened.rows), flushDelay);
    impl->lock = std::move(lock);
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(impl)));
}

PrefsStore::Impl::Impl(std::filesystem::path path, std::unique_ptr<StoreFile> file, std::vector<Row> rows,
                       std::chrono::milliseconds flushDelay)
    : path(std::move(path)), file(std::move(file)), flushDelay(flushDelay) {
    for (auto& [key, value] : rows) entries.emplace(std::move(key), Entry{value, false, PrefValue{}, false});
#ifdef BREADSHOP_STORE_NO_THREADS
        // No threads: EndFrame writes the batches that are due.
#else
    if (this->file) flusher = std::thread(&Impl::RunFlusher, this);
#endif
}

PrefsStore::Impl::~Impl() {
    {
        std::lock_guard lock(mapMutex);
        stopping = true;
    }
    flushWanted.notify_one();
    if (flusher.joinable()) flusher.join();
    Flush();
}

template <class T>
T PrefsStore::Impl::Get(std::string_view key, T defaultValue, const char* kindName) const {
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

int32_t PrefsStore::Impl::GetInt(std::string_view key, int32_t defaultValue) const {
    return Get<int32_t>(key, defaultValue, "an integer");
}

float PrefsStore::Impl::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue, "a float");
}

void PrefsStore::Impl::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void PrefsStore::Impl::SetFloat(std::string_view key, float value) {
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

bool PrefsStore::Impl::HasKey(std::string_view key) const {
    std::lock_guard lock(mapMutex);
    return entries.find(key) != entries.end();
}

std::optional<PrefValue> PrefsStore::Impl::Find(std::string_view key) const {
    std::lock_guard lock(mapMutex);
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second.value;
}

void PrefsStore::Impl::Set(std::string_view key, PrefValue value) {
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

void PrefsStore::Impl::EndFrame() {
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

void PrefsStore::Impl::EndFrameLocked() {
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

void PrefsStore::Impl::Flush() {
    if (!file) return;
    {
        std::lock_guard lock(mapMutex);
        EndFrameLocked();
    }
    WritePending();
}

std::optional<std::chrono::system_clock::time_point> PrefsStore::Impl::UnsavedSince() const {
    const int64_t ns = unsavedSinceNs.load();
    if (ns == 0) return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
}

std::vector<std::string> PrefsStore::Impl::Keys() const {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mapMutex);
        keys.reserve(entries.size());
        for (const auto& [key, entry] : entries) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::pair<std::string, PrefValue>> PrefsStore::Impl::Values() const {
    std::vector<std::pair<std::string, PrefValue>> values;
    {
        std::lock_guard lock(mapMutex);
        values.reserve(entries.size());
        for (const auto& [key, entry] : entries) values.emplace_back(key, entry.value);
    }
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return values;
}

void PrefsStore::Impl::RunFlusher() {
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

void PrefsStore::Impl::WritePending() {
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

void PrefsStore::Impl::KeepPending(const std::vector<Row>& batch) {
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

PrefsStore::PrefsStore(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
PrefsStore::~PrefsStore() = default;

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    return impl->GetInt(key, defaultValue);
}
float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    return impl->GetFloat(key, defaultValue);
}
void PrefsStore::SetInt(std::string_view key, int32_t value) {
    impl->SetInt(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    impl->SetFloat(key, value);
}
bool PrefsStore::HasKey(std::string_view key) const {
    return impl->HasKey(key);
}
std::optional<PrefValue> PrefsStore::Find(std::string_view key) const {
    return impl->Find(key);
}
void PrefsStore::EndFrame() {
    impl->EndFrame();
}
void PrefsStore::Flush() {
    impl->Flush();
}
std::optional<std::chrono::system_clock::time_point> PrefsStore::UnsavedSince() const {
    return impl->UnsavedSince();
}
uint64_t PrefsStore::WrittenBatches() const {
    return impl->writtenBatches.load();
}
std::vector<std::string> PrefsStore::Keys() const {
    return impl->Keys();
}
std::vector<std::pair<std::string, PrefValue>> PrefsStore::Values() const {
    return impl->Values();
}
const std::string& PrefsStore::Path() const {
    return impl->path.native();
}

}  // namespace engine
