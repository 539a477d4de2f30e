#pragma once
// `breadshop` without a command: the game in a window, played by a person or watched with the
// autoplay player, timed or not; a build without a window plays it headless instead. A timed
// or reported run writes the report `sim` writes, with where the player stands and frame times.
#include <atomic>
#include <string>

#include "app/session.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace app {

class PlayCommand {
public:
    // Registers the flags on the command line itself, beside its subcommands.
    explicit PlayCommand(CLI::App& cli);

    int Run(const std::atomic<bool>& stop);

private:
    // A timed run reports like `sim`: to the file, or to standard output when none is named.
    bool WantsReport() const { return !reportPath.empty() || seconds > 0; }

    CLI::Option* bot = nullptr;
    SessionOptions options;
    std::string save;
    double seconds = 0;
    std::string reportPath;
    std::string screenshotPath;
    int frames = 60;
    std::string botProfile;
    std::string recordPath;
};

}  // namespace app
