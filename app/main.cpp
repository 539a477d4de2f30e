// breadshop: play in a window, or run the shop headless for tests and balancing.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/serve_counter.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/managers/cash_manager.h"

namespace {

std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested.store(true); }

struct RunResult {
    double simulatedSeconds = 0;
    long frames = 0;
    double wallSeconds = 0;
    long customersServed = 0;
};

nlohmann::json Report(const app::SessionOptions& options, const RunResult& run, int errorsBefore) {
    nlohmann::json report;
    report["simulatedSeconds"] = run.simulatedSeconds;
    report["frames"] = run.frames;
    report["wallSeconds"] = run.wallSeconds;
    report["seed"] = options.seed;
    auto* wallet = game::CashManager::Instance.Get();
    report["cash"] = wallet ? wallet->totalCash : 0;
    report["customersServed"] = run.customersServed;
    report["loggedErrors"] = engine::Log::ErrorCount() - errorsBefore;
    return report;
}

// Writes the report to the file, or to standard output when no file is named.
bool WriteReport(const nlohmann::json& report, const std::string& path) {
    if (path.empty()) {
        std::cout << report.dump(2) << "\n";
        return true;
    }
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "breadshop: cannot write the report %s\n", path.c_str());
        return false;
    }
    out << report.dump(2) << "\n";
    return static_cast<bool>(out);
}

RunResult RunHeadless(engine::Scene& scene, double seconds) {
    RunResult result;
    app::ServeCounter serves;
    auto start = std::chrono::steady_clock::now();
    long total = static_cast<long>(std::llround(seconds / engine::EngineLoop::kDefaultFrameTime));
    for (long i = 0; i < total && !stopRequested.load(); ++i) {
        scene.Frame(engine::EngineLoop::kDefaultFrameTime);
        ++result.frames;
    }
    // Rounded to the microsecond: the frame time is a float, and 120 frames of it are not 2.0
    // to the last digit.
    result.simulatedSeconds =
        std::round(static_cast<double>(result.frames) * engine::EngineLoop::kDefaultFrameTime * 1e6) / 1e6;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.customersServed = serves.Count();
    return result;
}

void AddCommonOptions(CLI::App& cmd, app::SessionOptions& options, std::string& savePath) {
    auto* save = cmd.add_option("--save", savePath, "Save file (default: $XDG_DATA_HOME/breadshop/save.db)");
    cmd.add_flag("--memory", options.memory, "Keep progress in memory only; nothing is saved")->excludes(save);
    cmd.add_option("--scene", options.scenePath, "Scene file to play")->check(CLI::ExistingFile);
    cmd.add_flag("--fresh", options.fresh, "Start from scratch; the old save is kept beside the new one");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Bread Shop: run a small bread shop. Without a command, plays in a window."};
    cli.set_version_flag("--version", std::string("breadshop ") + BREADSHOP_VERSION);
    cli.require_subcommand(0, 1);

    app::SessionOptions playOptions;
    playOptions.scenePath = app::Session::DefaultScenePath();
    std::string playSave;
    AddCommonOptions(cli, playOptions, playSave);

    CLI::App* sim = cli.add_subcommand("sim", "Run the shop headless for a number of simulated seconds");
    app::SessionOptions simOptions;
    simOptions.scenePath = app::Session::DefaultScenePath();
    std::string simSave, reportPath;
    double seconds = 0;
    CLI::Validator positiveSeconds(
        [](std::string& text) -> std::string {
            try {
                size_t used = 0;
                double v = std::stod(text, &used);
                if (used == text.size() && v > 0 && v <= 1e7) return {};
            } catch (const std::exception&) {
            }
            return "expected a number of seconds above 0 (at most 10000000), got \"" + text + "\"";
        },
        "SECONDS");
    sim->add_option("--seconds", seconds, "Simulated seconds to run (60 frames a second)")
        ->required()
        ->check(positiveSeconds);
    sim->add_option("--seed", simOptions.seed, "Seed of the run's random numbers");
    sim->add_option("--report", reportPath, "Write the JSON report here (default: standard output)");
    AddCommonOptions(*sim, simOptions, simSave);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "breadshop: %s (see --help)\n", e.what());
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    bool isSim = sim->parsed();
    app::SessionOptions& options = isSim ? simOptions : playOptions;
    const std::string& save = isSim ? simSave : playSave;
    if (!save.empty()) options.savePath = save;
    if (!isSim) seconds = 60;  // no window in this build: play a minute headless

    int errorsBefore = engine::Log::ErrorCount();
    try {
        app::Session session(options);
        RunResult run = RunHeadless(session.GetScene(), seconds);
        session.Flush();
        return WriteReport(Report(options, run, errorsBefore), reportPath) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        return 1;
    }
}
