#pragma once
// A log of the saved state as a headless run passes through it, for the tests that kill a run
// and check what its save kept. After every frame that changed the state, one line:
//   <steady-clock nanoseconds> key=value key=value ...
// with every key of the store sorted, ints as decimals and floats as "<%.9g>f". Each line is
// one write(2) straight to the file, so a process killed at any moment leaves whole lines of
// every state it logged.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"

namespace engine {
class PrefsStore;
}

namespace app {

class StateLog {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    explicit StateLog(const std::filesystem::path& path);
    ~StateLog();
    StateLog(const StateLog&) = delete;
    StateLog& operator=(const StateLog&) = delete;

    // Logs the store's state when it differs from the last line.
    void Watch(const engine::PrefsStore& store);

    // The text of a state, as a line holds it after the time.
    static std::string Format(const std::vector<std::pair<std::string, engine::PrefValue>>& values);

private:
    int fd = -1;
    std::string last;
    bool logged = false;
};

}  // namespace app
