#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// The store's flusher thread may log, so the sink is guarded.
std::mutex sinkMutex;
Log::Capture* innermost = nullptr;
std::atomic<int> errorCount{0};
std::atomic<bool> echo{true};

// The last line written and how often it came again since; guarded by sinkMutex.
LogLevel lastLevel = LogLevel::Info;
std::string lastText;
bool hasLast = false;
long repeats = 0;
long repeatsWritten = 0;  // the count of the last "repeated" line of this run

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

}  // namespace

void Log::EmitRepeats() {
    if (repeats == 0 || repeats == repeatsWritten) return;
    Emit(lastLevel, "\u2026 repeated " + std::to_string(repeats) + (repeats == 1 ? " time" : " times"));
    repeatsWritten = repeats;
}

namespace {
// Writes the summary still owed when the program ends.
struct EndRepeatsAtExit {
    ~EndRepeatsAtExit() { Log::EndRepeats(); }
} endRepeatsAtExit;
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errorCount.fetch_add(1);
    std::lock_guard lock(sinkMutex);
    if (hasLast && level == lastLevel && line == lastText) {
        ++repeats;
        if (repeats >= 10 && IsPowerOfTen(repeats)) EmitRepeats();
        return;
    }
    EmitRepeats();
    Emit(level, line);
    lastLevel = level;
    lastText.assign(line);
    hasLast = true;
    repeats = 0;
    repeatsWritten = 0;
}

void Log::EndRepeats() {
    std::lock_guard lock(sinkMutex);
    EndRepeatsLocked();
}

void Log::EndRepeatsLocked() {
    EmitRepeats();
    hasLast = false;
    repeats = 0;
    repeatsWritten = 0;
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
