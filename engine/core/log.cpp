#include "engine/core/log.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

namespace engine {
namespace {
// The store's flusher thread may log, so the sink is guarded.
std::mutex sinkMutex;
Log::Capture* innermost = nullptr;
std::atomic<int> errorCount{0};
std::atomic<bool> echo{true};

using Clock = std::chrono::steady_clock;
// A few slots are enough: a flood is one or two lines refused every frame.
constexpr size_t kRecentLines = 8;
// A line not seen for this long is written in full when it comes again.
constexpr Clock::duration kForgetAfter = std::chrono::seconds(2);

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

// A line written lately and how often it came again since; guarded by sinkMutex.
struct Log::Recent {
    bool used = false;
    LogLevel level = LogLevel::Info;
    std::string text;
    long repeats = 0;
    long repeatsWritten = 0;  // the count of the last summary written for this line
    Clock::time_point lastSeen;
};

std::span<Log::Recent> Log::RecentLines() {
    // Never destroyed: the summary owed at exit is written after other statics are gone.
    static auto* lines = new std::array<Recent, kRecentLines>();
    return *lines;
}

void Log::Emit(LogLevel level, std::string_view line) {
    if (echo.load()) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    for (Capture* c = innermost; c != nullptr; c = c->outer) c->lines.push_back({level, std::string(line)});
}

namespace {
bool IsPowerOfTen(long n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

// Writes the summary still owed when the program ends.
struct EndRepeatsAtExit {
    ~EndRepeatsAtExit() { Log::EndRepeats(); }
} endRepeatsAtExit;
}  // namespace

void Log::WriteRepeats(Recent& line) {
    if (line.repeats == 0 || line.repeats == line.repeatsWritten) return;
    Emit(line.level, "\u2026 repeated " + std::to_string(line.repeats) +
                         (line.repeats == 1 ? " time: " : " times: ") + line.text);
    line.repeatsWritten = line.repeats;
}

void Log::Forget(Recent& line) {
    WriteRepeats(line);
    line.used = false;
    line.repeats = 0;
    line.repeatsWritten = 0;
}

void Log::Write(LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errorCount.fetch_add(1);
    std::lock_guard lock(sinkMutex);
    const Clock::time_point now = Clock::now();
    std::span<Recent> recent = RecentLines();
    Recent* same = nullptr;
    Recent* slot = &recent[0];
    for (Recent& r : recent) {
        if (r.used && now - r.lastSeen > kForgetAfter) Forget(r);
        if (r.used && r.level == level && r.text == line) same = &r;
        if (!r.used ? slot->used : slot->used && r.lastSeen < slot->lastSeen) slot = &r;
    }
    if (same) {
        ++same->repeats;
        same->lastSeen = now;
        if (same->repeats >= 10 && IsPowerOfTen(same->repeats)) WriteRepeats(*same);
        return;
    }
    Emit(level, line);
    if (slot->used) Forget(*slot);
    slot->used = true;
    slot->level = level;
    slot->text.assign(line);
    slot->lastSeen = now;
}

void Log::EndRepeats() {
    std::lock_guard lock(sinkMutex);
    EndRepeatsLocked();
}

void Log::EndRepeatsLocked() {
    for (Recent& r : RecentLines())
        if (r.used) Forget(r);
}

int Log::ErrorCount() {
    return errorCount.load();
}
void Log::SetEcho(bool on) {
    echo.store(on);
}

Log::Capture::Capture() {
    std::lock_guard lock(sinkMutex);
    // A capture sees the first line it is there for, even one that repeats the line before.
    EndRepeatsLocked();
    outer = innermost;
    innermost = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(sinkMutex);
    EndRepeatsLocked();
    // Captures end in reverse order of creation; unlink wherever this one sits to stay safe.
    for (Capture** c = &innermost; *c != nullptr; c = &(*c)->outer) {
        if (*c == this) {
            *c = outer;
            break;
        }
    }
}

bool Log::Capture::Contains(std::string_view fragment) const {
    for (const Line& l : lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int Log::Capture::Count(LogLevel level) const {
    int n = 0;
    for (const Line& l : lines) n += l.level == level;
    return n;
}

}  // namespace engine
