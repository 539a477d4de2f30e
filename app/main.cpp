// breadshop: play in a window, or run the shop headless for tests and balancing. main() reads
// the command line and hands it to the command it names.
#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/balance_command.h"
#include "app/play_command.h"
#include "app/replay_command.h"
#include "app/sim_command.h"
#include "engine/io/scene_error.h"

namespace {

std::atomic<bool> stopRequested{false};
void OnSignal(int) {
    stopRequested.store(true);
}

// Help and version go to standard output like a report: a failed write there fails the run too.
int CheckedStdout(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "breadshop: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Bread Shop: run a small bread shop. Without a command, plays in a window."};
    cli.set_version_flag("--version", std::string("breadshop ") + BREADSHOP_VERSION);
    cli.require_subcommand(0, 1);
    app::PlayCommand play(cli);
    app::SimCommand sim(cli);
    app::ReplayCommand replay(cli);
    app::BalanceCommand balance(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return CheckedStdout(cli.exit(e));
    } catch (const CLI::CallForAllHelp& e) {
        return CheckedStdout(cli.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return CheckedStdout(cli.exit(e));
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "breadshop: %s (see --help)\n", e.what());
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        if (balance.Parsed()) return balance.Run();
        if (replay.Parsed()) return replay.Run(stopRequested);
        if (sim.Parsed()) return sim.Run(stopRequested);
        return play.Run(stopRequested);
    } catch (const engine::SceneError& e) {
        // A scene that cannot be played is bad input, like a bad flag or recording.
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        return 1;
    }
}
