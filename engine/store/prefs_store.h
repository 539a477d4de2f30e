#pragma once
// The game's saved progress: a flat map from text keys to 32-bit integers and floats.
// Reads come from memory. Writes land in memory at once; EndFrame, called by the main loop at
// the end of every frame, hands the frame's writes to the flusher as one batch, and the flusher
// commits batches in one transaction at most 0.25 s after the write. Only whole frames reach the
// file: a step that changes several keys (cash taken and cash credited) is kept whole or not at
// all, and a killed process loses at most the last 0.25 s and never damages the file. Flush and
// destruction write everything, so a store driven by no loop (tools, tests) loses nothing on
// close. Call from one thread (the game's main thread). Built with BREADSHOP_STORE_NO_THREADS
// (the web, without threads) there is no flusher: EndFrame itself writes the batch that is due.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"
#include "engine/store/store_error.h"

namespace engine {

class SaveLock;
class StoreFile;

class PrefsStore {
public:
    // Memory only: tests, `--memory` runs. Never touches disk.
    static std::unique_ptr<PrefsStore> InMemory();
    // Opens or creates the store file (creating parent folders). A file that is not a valid
    // store (random bytes, truncated, wrong schema, fails integrity_check) is renamed aside to
    // "<name>.corrupt-YYYYMMDD-HHMMSS" (with a counter if that name is taken; never deleted),
    // the reason is logged as an error naming the file, and a fresh store is created. An empty
    // file is a fresh store. Throws StoreError, naming the path and the reason, when the file
    // cannot be created or opened at all, and leaves the file as it is: when another game has it
    // open (see SaveLock), the disk is full or read-only, or permission is denied.
    // `flushDelay` is how soon after a write its frame is committed; tests shorten it to see
    // many commits in little time.
    static constexpr std::chrono::milliseconds kFlushDelay{200};  // ahead of the promised 0.25 s
    static std::unique_ptr<PrefsStore> OpenFile(const std::filesystem::path& path,
                                                std::chrono::milliseconds flushDelay = kFlushDelay);
    ~PrefsStore();  // flushes and stops the flusher

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A key written with the other kind logs an error naming the key and both kinds and yields
    // the default: the bits of one kind are never read as the other.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    // Writing a key with the other kind replaces its value and kind. A float that is not finite
    // (NaN, inf) is refused with an error naming the key, and the key keeps its value; read
    // back, it would stall whatever uses it. Loading skips such rows the same way.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    // The key's value with its kind, or nothing when it was never written.
    std::optional<PrefValue> Find(std::string_view key) const;

    // The end of a frame: the writes since the last call become one batch for the flusher.
    // Allocation-free once the batch lists have grown to the frame's number of written keys.
    void EndFrame();
    // Writes every change now, the current frame's included (clean exit, suspend, focus loss).
    void Flush();
    // While the file misses changes because writing it failed (a full disk): when the oldest of
    // them was made. Empty once a write has caught up again, and for InMemory. Lock-free.
    std::optional<std::chrono::system_clock::time_point> UnsavedSince() const;
    // Batches written to the file so far; a host that must copy the file on (a browser's
    // storage) copies it when this grows. Lock-free.
    uint64_t WrittenBatches() const { return writtenBatches.load(); }
    std::vector<std::string> Keys() const;  // sorted; lets tests see which keys were written
    // Every key with its value as the game sees it now, sorted by key; lets tools log the state.
    std::vector<std::pair<std::string, PrefValue>> Values() const;
    const std::filesystem::path& Path() const { return path; }  // empty for InMemory

private:
    template <class T>
    T Get(std::string_view key, T defaultValue, const char* kindName) const;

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

    using Row = std::pair<std::string, PrefValue>;

    PrefsStore(std::filesystem::path path, std::unique_ptr<StoreFile> file, std::vector<Row> rows,
               std::chrono::milliseconds flushDelay);
    void Set(std::string_view key, PrefValue value);
    void RunFlusher();
    // Under mapMutex: moves the current frame's writes into the flusher's batch.
    void EndFrameLocked();
    // Takes the ended frames' changes and writes them as one transaction.
    void WritePending();
    // Hands the keys of a failed batch to the flusher again, unless a later frame did.
    void KeepPending(const std::vector<Row>& batch);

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

}  // namespace engine
