/*
 * Writes a line to a file whenever the store's state differs from the last one logged. Watch
 * formats the whole store and compares the text, so a frame without changes costs a format but no
 * write.
 */
#include "app/state_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/store/prefs_store.h"

namespace app {

StateLog::StateLog(const std::filesystem::path& path) {
    // An earlier log at this path is emptied, and programs started from this process do not
    // inherit the descriptor.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write the state log " + path.string() + ": " + std::strerror(errno));
}

StateLog::~StateLog() {
    if (fd >= 0) ::close(fd);
}

std::string StateLog::Format(const std::vector<std::pair<std::string, engine::PrefValue>>& values) {
    std::string text;
    char number[32];
    for (const auto& [key, value] : values) {
        // Nine significant digits bring a float back exactly. The f tells the float 1 ("1f") from
        // the int 1 ("1").
        if (const int32_t* i = std::get_if<int32_t>(&value))
            std::snprintf(number, sizeof number, "%d", *i);
        else
            std::snprintf(number, sizeof number, "%.9gf", static_cast<double>(std::get<float>(value)));
        if (!text.empty()) text += ' ';
        text += key;
        text += '=';
        text += number;
    }
    return text;
}

void StateLog::Watch(const engine::PrefsStore& store) {
    std::string state = Format(store.Values());
    // `logged` lets the first call write even for an empty store, whose text equals the initial
    // `last`.
    if (logged && state == last) return;
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    std::string line = std::to_string(ns) + ' ' + state + '\n';
    // A short write is retried; a failing one leaves a gap the reading test reports.
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        // An interrupted write took no bytes, so the same ones are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= static_cast<size_t>(n);
    }
    last = std::move(state);
    logged = true;
}

}  // namespace app
