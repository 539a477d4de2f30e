#pragma once
// `breadshop replay FILE`: plays a recorded run again, headless or in a window to watch, and
// writes the report the recorded run wrote. Exits 2 for a recording that cannot be played.
#include <atomic>
#include <string>

namespace CLI {
class App;
}

namespace app {

class ReplayCommand {
public:
    // Registers the subcommand and its flags.
    explicit ReplayCommand(CLI::App& cli);

    bool Parsed() const;
    int Run(const std::atomic<bool>& stop);

private:
    CLI::App* command = nullptr;
    std::string file;
    std::string reportPath;
    std::string scene;
    bool window = false;
};

}  // namespace app
