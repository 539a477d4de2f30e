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

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errorCount.fetch_add(1);
    std::lock_guard lock(sinkMutex);
    if (echo.load()) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    for (Capture* c = innermost; c != nullptr; c = c->outer) c->lines.push_back({level, std::string(line)});
}

int Log::ErrorCount() { return errorCount.load(); }
void Log::SetEcho(bool on) { echo.store(on); }

Log::Capture::Capture() {
    std::lock_guard lock(sinkMutex);
    outer = innermost;
    innermost = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(sinkMutex);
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
