#include "app/replay_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/command_options.h"
#include "app/finished_run.h"
#include "app/headless_replay.h"
#include "app/input_replay.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#ifdef BREADSHOP_HAS_WINDOW
#include "app/window/window_game.h"
#include "engine/render/window.h"
#include "engine/store/settings_file.h"
#endif

namespace app {

ReplayCommand::ReplayCommand(CLI::App& cli) {
    command = cli.add_subcommand("replay", "Play a run recorded with --record again and report it");
    command->add_option("FILE", file, "The recording")->required()->check(kNotEmpty);
    command->add_option("--report", reportPath, "Write the JSON report here (default: standard output)")
        ->check(kNotEmpty);
    command->add_option("--scene", scene, "The recorded scene, kept at another path")->check(kNotEmpty);
    command->add_flag("--window", window, "Play it in a window to watch (closing the window ends it)");
}

bool ReplayCommand::Parsed() const {
    return command->parsed();
}

int ReplayCommand::Run(const std::atomic<bool>& stop) {
    std::optional<InputReplay> recording;
    try {
        recording.emplace(InputReplay::Load(
            file, scene.empty() ? std::nullopt : std::optional<std::filesystem::path>(scene)));
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "breadshop: cannot replay %s\n", e.what());
        return 2;
    }
    const SessionOptions options = recording->StartOptions();
    const int errorsBefore = engine::Log::ErrorCount();
    int status = 0;
    nlohmann::json report;
    // The player is not run again: its own counts are the recorded run's.
    const nlohmann::json& bot = recording->Bot();
    if (window) {
#ifdef BREADSHOP_HAS_WINDOW
        if (!engine::Window::HasDisplay()) {
            std::fprintf(stderr, "breadshop: cannot open a window: no display; try `breadshop sim`\n");
            return 1;
        }
        WindowRunOptions run;
        run.timeFrames = recording->FromWindow();
        run.settingsPath = engine::SettingsFile::DefaultPath();
        run.replay = &*recording;
        WindowGame game(options, run);
        status = game.Run(stop) ? 0 : 1;
        const RunResult result = game.Result();
        FinishedRun done{options, result, errorsBefore, game.GetSession().GetScene()};
        // Frame times are this window's own, like the wall-clock seconds.
        done.playFields = recording->FromWindow();
        done.frameMs = game.FrameMs();
        done.bot = bot;
        report = done.Report();
#else
        std::fprintf(stderr, "breadshop: --window needs a build with a window\n");
        return 2;
#endif
    } else {
        HeadlessReplay replay(*recording);
        const RunResult result = replay.Run(&stop);
        FinishedRun done{options, result, errorsBefore, replay.GetSession().GetScene()};
        done.playFields = recording->FromWindow();
        done.bot = bot;
        report = done.Report();
    }
    if (!WriteReport(report, reportPath)) status = 1;
    return status;
}

}  // namespace app
