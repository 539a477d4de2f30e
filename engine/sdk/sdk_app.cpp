#include "engine/sdk/sdk_app.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Treats an empty value like a missing one, and returns an empty path when neither source names a
// folder.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // Some launchers start us without HOME; the account database still knows it.
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir != nullptr && *account->pw_dir != '\0')
        return account->pw_dir;
    return {};
}

std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Cuts the file open at `fd` (appending) down to its last `lines` lines.
bool KeepNewestLines(int fd, size_t lines) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (count <= lines) return true;
    size_t from = 0;
    for (; count > lines; --count) from = text.find('\n', from) + 1;
    // Appending, the write after the cut lands at the start of the emptied file.
    return ::ftruncate(fd, 0) == 0 && WriteAll(fd, std::string_view(text).substr(from));
}

// Catches per callback, so one that throws is logged and the rest still run.
void RunAll(std::vector<std::function<void()>>& callbacks, const char* what) {
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (const std::exception& e) {
            Log::Error(std::string("publisher SDK: a ") + what + " failed: " + e.what());
        } catch (...) {
            Log::Error(std::string("publisher SDK: a ") + what + " failed");
        }
    }
}

}  // namespace

SdkApp::SdkApp() : SdkApp(DefaultLogPath()) {}

SdkApp::SdkApp(std::filesystem::path path) : logPath(std::move(path)) {}

std::filesystem::path SdkApp::DefaultLogPath() {
    const std::filesystem::path name = std::filesystem::path("breadshop") / "sdk-events.log";
    // A relative XDG_DATA_HOME is to be ignored, by the XDG base directory rules.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr) {
        std::filesystem::path folder(data);
        if (folder.is_absolute()) return folder / name;
    }
    std::filesystem::path home = HomeFolder();
    // An empty home stays empty instead of becoming a relative path, which WriteLine would create
    // under the working directory.
    return home.empty() ? home : home / ".local" / "share" / name;
}

void SdkApp::SetLogPath(std::filesystem::path path) {
    logPath = std::move(path);
    logEnabled = true;
    logWarned = false;
}

void SdkApp::DisableLogFile() {
    logEnabled = false;
}

void SdkApp::AddReadyListener(std::function<void()> listener) {
    if (!listener) return;
    // The ready list is only emptied on the move to Ready, so a later listener has to use the tick
    // list to be called at all.
    if (state == State::Ready)
        nextTick.push_back(std::move(listener));
    else
        readyListeners.push_back(std::move(listener));
}

void SdkApp::Initialize() {
    if (state != State::Idle) {
        Log::Warning("publisher SDK: Initialize called again; ignored");
        return;
    }
    state = State::Initializing;
    Record("initialize");
}

void SdkApp::NotifyLevelStart(int64_t level, std::function<void()> completion) {
    if (state == State::Idle) Log::Warning("publisher SDK: level start reported before Initialize");
    Record("level_start level=" + std::to_string(level));
    if (completion) nextTick.push_back(std::move(completion));
}

void SdkApp::Tick() {
    // Take the lists first: callbacks may add listeners and completions for the next tick.
    std::vector<std::function<void()>> due;
    due.swap(nextTick);
    std::vector<std::function<void()>> listeners;
    if (state == State::Initializing) {
        // Set before any callback runs, so a listener added from inside one goes to nextTick
        // rather than to a list that is no longer read.
        state = State::Ready;
        Record("ready");
        listeners.swap(readyListeners);
    }
    // Completions run ahead of ready listeners: after Initialize and NotifyLevelStart(0), the next
    // tick logs ready, runs the completion, then the listeners.
    RunAll(due, "callback");
    RunAll(listeners, "ready listener");
}

void SdkApp::Record(std::string event) {
    WriteLine(event);
    events.push_back(std::move(event));
}

void SdkApp::Warn(const std::string& reason) {
    if (logWarned) return;
    logWarned = true;
    Log::Warning("publisher SDK: " + reason + "; events are not saved to a file");
}

void SdkApp::WriteLine(const std::string& event) {
    if (!logEnabled || logWarned) return;
    if (logPath.empty()) {
        Warn("no folder for the event log (neither XDG_DATA_HOME nor HOME is set)");
        return;
    }
    std::error_code ec;
    if (logPath.has_parent_path()) std::filesystem::create_directories(logPath.parent_path(), ec);
    if (ec) {
        Warn("cannot create the folder of the event log '" + logPath.string() + "': " + ec.message());
        return;
    }
    const int fd = ::open(logPath.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Warn("cannot open the event log '" + logPath.string() + "': " + std::strerror(errno));
        return;
    }
    // Games running at once take turns, so a trim never drops a line another has just added.
    ::flock(fd, LOCK_EX);
    const bool written = WriteAll(fd, UtcNow() + " " + event + "\n") && KeepNewestLines(fd, kMaxLogLines);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) Warn("cannot write the event log '" + logPath.string() + "'");
}

}  // namespace engine
