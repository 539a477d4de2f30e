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
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"
#include "engine/store/store_error.h"

namespace engine {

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
    static std::unique_ptr<PrefsStore> OpenFile(const std::string& path,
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
    uint64_t WrittenBatches() const;
    std::vector<std::string> Keys() const;  // sorted; lets tests see which keys were written
    // Every key with its value as the game sees it now, sorted by key; lets tools log the state.
    std::vector<std::pair<std::string, PrefValue>> Values() const;
    const std::string& Path() const;  // empty for InMemory

private:
    struct Impl;
    explicit PrefsStore(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl;
};

}  // namespace engine
