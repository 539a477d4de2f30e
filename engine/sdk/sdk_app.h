#pragma once
// The SDK's application interface. One lives for the whole process (PublisherSdk::App());
// tests make their own with a log path of their choosing.
//
// The stand-in works on ticks: Tick() is called once a frame, by SdkPump in the scene's
// BeforeUpdate phase. Ready listeners and completion callbacks run inside a tick, on the main
// thread, never inside the call that asked for them:
//   - Initialize: the first tick after it logs "ready" and calls every ready listener once, in
//     the order they were added. A listener added after that is called on the next tick.
//   - NotifyLevelStart: logs "level_start level=N" at once; its completion, if any, runs on
//     the next tick.
// Events are appended to the log file as "<UTC time> <event>", and the file keeps only its
// newest kMaxLogLines lines. The file is never required: when it cannot be written the SDK warns
// once and keeps the events in memory only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SdkApp {
public:
    // A hundred launches of three events each: enough to look back on, and the file stays a few
    // kilobytes however long the game is played.
    static constexpr size_t kMaxLogLines = 300;

    // Logs to DefaultLogPath().
    SdkApp();
    explicit SdkApp(std::filesystem::path logPath);

    // $XDG_DATA_HOME/breadshop/sdk-events.log, else ~/.local/share/breadshop/sdk-events.log;
    // empty when there is no home folder at all.
    static std::filesystem::path DefaultLogPath();

    void SetLogPath(std::filesystem::path path);
    // Events are kept in memory only.
    void DisableLogFile();
    const std::filesystem::path& LogPath() const { return logPath; }

    bool IsInitialized() const { return state != State::Idle; }
    bool IsReady() const { return state == State::Ready; }
    // Every event since creation, without its time: "initialize", "ready", "level_start level=0".
    const std::vector<std::string>& Events() const { return events; }

    void Tick();

private:
    friend class PublisherSdk;
    enum class State { Idle, Initializing, Ready };

    void AddReadyListener(std::function<void()> listener);
    void Initialize();
    void NotifyLevelStart(int64_t level, std::function<void()> completion);

    void Record(std::string event);
    void WriteLine(const std::string& event);
    void Warn(const std::string& reason);

    State state = State::Idle;
    std::vector<std::function<void()>> readyListeners;  // waiting for ready
    std::vector<std::function<void()>> nextTick;        // due on the next tick
    std::vector<std::string> events;
    std::filesystem::path logPath;
    bool logEnabled = true;
    bool logWarned = false;
};

}  // namespace engine
