#pragma once
// `breadshop sim`: the shop headless for a number of simulated seconds, played by the autoplay
// player when asked, with its report, and its series, state log, memory samples and recording
// when asked. Exits 3 when --check found a broken invariant, 4 when progress could not be saved.
#include <atomic>
#include <string>

#include "app/session.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace app {

class SimCommand {
public:
    // Registers the subcommand and its flags.
    explicit SimCommand(CLI::App& cli);

    bool Parsed() const;
    int Run(const std::atomic<bool>& stop);

private:
    CLI::App* command = nullptr;
    CLI::Option* bot = nullptr;
    SessionOptions options;
    std::string save;
    std::string reportPath;
    double seconds = 0;
    std::string botProfile;
    bool check = false;
    std::string seriesPath;
    std::string stateLogPath;
    double memoryEvery = 0;
    std::string recordPath;
};

}  // namespace app
