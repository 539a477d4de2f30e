#include "app/play_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "app/command_options.h"
#include "app/finished_run.h"
#include "app/headless_run.h"
#include "app/run_bot.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/bot/autoplay_player.h"

#ifdef BREADSHOP_HAS_WINDOW
#include "app/window/window_game.h"
#include "engine/render/window.h"
#include "engine/store/settings_file.h"
#endif

namespace app {

PlayCommand::PlayCommand(CLI::App& cli) {
    options.scenePath = Session::DefaultScenePath();
    auto* timed = cli.add_option("--seconds", seconds, "Quit after this many seconds of play")
                      ->check(kNotEmpty)
                      ->check(kPositiveSeconds);
    cli.add_option("--report", reportPath,
                   "Write the JSON report here when the game ends (with --seconds: default standard output)")
        ->check(kNotEmpty);
    auto* screenshot = cli.add_option("--screenshot", screenshotPath,
                                      "Draw --frames frames, write the last as a PNG here, quit")
                           ->check(kNotEmpty)
                           ->excludes(timed);
    cli.add_option("--frames", frames, "Frames to draw before the screenshot (default 60)")
        ->check(kNotEmpty)
        ->check(kFrameCount)
        ->needs(screenshot);
    bot = AddBotOption(cli, botProfile,
                       "Let the autoplay player play, to watch it (a person's input overrides it); "
                       "the window offers only the expert");
    cli.add_option("--record", recordPath, "Write the run's input here, for `breadshop replay`")
        ->check(kNotEmpty);
    AddCommonOptions(cli, options, save);
}

int PlayCommand::Run(const std::atomic<bool>& stop) {
    if (!save.empty()) options.savePath = save;
    const int errorsBefore = engine::Log::ErrorCount();
    const bool played = bot->count() > 0;
#ifdef BREADSHOP_HAS_WINDOW
    // The window has no relaunch of its own for the monkey or the casual player to ask for.
    if (played && ProfileOf(botProfile) != BotProfile::Expert) {
        std::fprintf(stderr, "breadshop: the %s player plays only headless; try `breadshop sim --bot %s`\n",
                     botProfile.c_str(), botProfile.c_str());
        return 2;
    }
    // SDL would otherwise fall back to a driver that shows nothing and play on unseen.
    if (!engine::Window::HasDisplay()) {
        std::fprintf(stderr, "breadshop: cannot open a window: no display; try `breadshop sim`\n");
        return 1;
    }
    WindowRunOptions run;
    run.seconds = seconds;
    run.screenshotPath = screenshotPath;
    run.frames = frames;
    run.timeFrames = WantsReport();
    run.settingsPath = engine::SettingsFile::DefaultPath();
    run.writeUserFiles = !options.memory;
    run.bot = played;
    run.recordPath = recordPath;
    WindowGame game(options, run);
    int status = game.Run(stop) ? 0 : 1;
    if (WantsReport()) {
        FinishedRun done{options, game.Result(), errorsBefore, game.GetSession().GetScene()};
        done.playFields = true;
        done.frameMs = game.FrameMs();
        if (const game::AutoplayPlayer* player = game.Bot()) done.bot = BotReport(*player);
        if (!WriteReport(done.Report(), reportPath)) status = 1;
    }
    return SavedStatus(game.GetSession().Store(), status);
#else
    if (!screenshotPath.empty() || !recordPath.empty()) {
        std::fprintf(stderr, "breadshop: --screenshot and --record need a build with a window\n");
        return 2;
    }
    // No window in this build: play headless, a minute unless told otherwise.
    Session session(options);
    std::optional<RunBot> player;
    if (played) player.emplace(ProfileOf(botProfile), session, options.seed);
    const float frameTime = engine::EngineLoop::kDefaultFrameTime;
    const RunResult run =
        RunHeadless(session, engine::EngineLoop::FramesIn(seconds > 0 ? seconds : 60, frameTime), frameTime,
                    &stop, {}, BotHands(player ? &*player : nullptr));
    session.Flush();
    FinishedRun done{options, run, errorsBefore, session.GetScene()};
    done.playFields = true;
    if (player) done.bot = player->Report();
    return SavedStatus(session.Store(), WriteReport(done.Report(), reportPath) ? 0 : 1);
#endif
}

}  // namespace app
