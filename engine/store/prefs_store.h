#pragma once
// The game's saved progress: a flat map from text keys to 32-bit integers and floats.
// Reads come from memory. Writes land in memory at once and reach the file in one transaction
// at most 0.25 s later (sooner on Flush and on destruction), so a killed process loses at most
// the last 0.25 s and never damages the file. Call from one thread (the game's main thread).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"
#include "engine/store/store_error.h"

namespace engine {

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
    // cannot be created or opened at all.
    static std::unique_ptr<PrefsStore> OpenFile(const std::filesystem::path& path);
    ~PrefsStore();  // flushes and stops the flusher

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A key written with the other kind logs an error naming the key and both kinds and yields
    // the default: the bits of one kind are never read as the other.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    // Writing a key with the other kind replaces its value and kind.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;

    void Flush();  // writes every pending change now (clean exit, suspend, focus loss)
    std::vector<std::string> Keys() const;  // sorted; lets tests see which keys were written
    const std::filesystem::path& Path() const { return path; }  // empty for InMemory

private:
    template <class T>
    T Get(std::string_view key, T defaultValue, const char* kindName) const;

    struct Entry {
        PrefValue value;
        bool dirty = false;  // changed since the last batch was taken
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // Node-based, so the dirty list may point at entries across rehashes; keys are never erased.
    using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    using Row = std::pair<std::string, PrefValue>;

    PrefsStore(std::filesystem::path path, std::unique_ptr<StoreFile> file, std::vector<Row> rows);
    void Set(std::string_view key, PrefValue value);
    void RunFlusher();
    // Takes the pending changes and writes them as one transaction.
    void WritePending();
    // Marks keys of a failed batch pending again, unless they changed meanwhile.
    void KeepPending(const std::vector<Row>& batch);

    const std::filesystem::path path;
    const std::unique_ptr<StoreFile> file;  // empty for InMemory

    // Guards the map, the dirty list and the flusher's wake-up state; held only briefly.
    mutable std::mutex mapMutex;
    std::condition_variable flushWanted;
    EntryMap curEntries;
    std::vector<EntryMap::value_type*> curDirty;
    std::chrono::steady_clock::time_point curFirstDirtyAt;
    bool curStopping = false;

    // Held for a whole write, so batches reach the file in the order they were taken.
    std::mutex fileMutex;
    bool curWriteFailing = false;  // guarded by fileMutex; a failing disk is reported once

    std::thread flusher;
};

}  // namespace engine
