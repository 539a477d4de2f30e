// breadshop: play in a window, or run the shop headless for tests and balancing.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/balance_command.h"
#include "app/headless_replay.h"
#include "app/headless_run.h"
#include "app/input_recorder.h"
#include "app/input_replay.h"
#include "app/memory_watch.h"
#include "app/progress_report.h"
#include "app/run_bot.h"
#include "app/run_report.h"
#include "app/series_recorder.h"
#include "app/session.h"
#include "app/state_log.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/scene_error.h"
#include "engine/store/prefs_store.h"
#include "game/bot/autoplay_player.h"

#ifdef BREADSHOP_HAS_WINDOW
#include "app/window/window_game.h"
#include "engine/render/window.h"
#include "engine/store/settings_file.h"
#endif

namespace {

// Set by the signal handler and handed to the run loops, so an interrupted run can end between
// frames and still flush its session and write its report.
std::atomic<bool> stopRequested{false};
void OnSignal(int) {
    stopRequested.store(true);
}

// Help and version go to standard output like a report: a failed write there fails the run too.
int CheckedStdout(int status) {
    // Both tests are needed: fflush can succeed on an empty buffer after an earlier write failed,
    // and ferror still remembers that failure.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "breadshop: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

// The last state could not be written (a full disk): the player hears since when, and the run
// does not end as if all were well.
int SavedStatus(const engine::PrefsStore& store, int status) {
    const std::optional<std::chrono::system_clock::time_point> since = store.UnsavedSince();
    if (!since) return status;
    const std::time_t at = std::chrono::system_clock::to_time_t(*since);
    std::tm local{};
    localtime_r(&at, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    const auto ago =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - *since);
    std::fprintf(stderr, "breadshop: progress since %s (%lld s ago) not saved: cannot write %s\n", clock,
                 static_cast<long long>(std::max<int64_t>(0, ago.count())), store.Path().c_str());
    return 4;
}

// An empty value is never meant: `--save ''` would fall back to the default save, `--seed ''` to 0.
const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "expected a value, got an empty one" : ""; },
    "");

const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        // The digit test comes first because stoull would take a sign or leading spaces and wrap
        // "-1" to a huge number. Ten characters at most keep stoull from overflowing, and the last
        // comparison then refuses ten-digit values such as 4294967296.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 10 &&
            std::stoull(text) <= 4294967295ull)
            return {};
        return "expected a whole number from 0 to 4294967295, got \"" + text + "\"";
    },
    "SEED");

// Called once for plain play and once for `sim`, each with its own options and save string. The
// parser keeps references to both, so they have to live until the parse is done.
void AddCommonOptions(CLI::App& cmd, app::SessionOptions& options, std::string& savePath) {
    auto* save = cmd.add_option("--save", savePath, "Save file (default: $XDG_DATA_HOME/breadshop/save.db)")
                     ->check(kNotEmpty);
    cmd.add_flag("--memory", options.memory, "Keep progress in memory only; nothing is saved")
        ->excludes(save);
    cmd.add_option("--scene", options.scenePath, "Scene file to play")
        ->check(kNotEmpty)
        ->check(CLI::ExistingFile);
    cmd.add_flag("--fresh", options.fresh, "Start from scratch; the old save is kept beside the new one");
}

const CLI::Validator kPositiveSeconds(
    [](std::string& text) -> std::string {
        // stod stops at the first character it cannot use, so the whole text must have been
        // consumed: "60s" uses 2 of 3 characters and is refused, while "1e3" passes as 1000.
        // Infinity and NaN fail the range comparisons, and a number too large for a double throws
        // and ends in the same message.
        try {
            size_t used = 0;
            double v = std::stod(text, &used);
            if (used == text.size() && v > 0 && v <= 1e7) return {};
        } catch (const std::exception&) {
        }
        return "expected a number of seconds above 0 (at most 10000000), got \"" + text + "\"";
    },
    "SECONDS");

const CLI::Validator kBotProfile(
    [](std::string& text) -> std::string {
        return text.empty() ? std::string() : app::BotProfileProblem(text);
    },
    "");

// `--bot` alone is the expert; `--bot monkey` names another profile.
CLI::Option* AddBotOption(CLI::App& cmd, std::string& profile, const std::string& help) {
    return cmd.add_option("--bot", profile, help)->expected(0, 1)->check(kBotProfile)->type_name("[PROFILE]");
}

app::BotProfile ProfileOf(const std::string& name) {
    return name.empty() ? app::BotProfile::Expert : *app::BotProfileNamed(name);
}

const CLI::Validator kFrameCount(
    [](std::string& text) -> std::string {
        // stol stops at the point in "60.5", so used is 2 of 4 and the text is refused. The upper
        // limit also keeps the value within PlayFlags::frames, which is an int.
        try {
            size_t used = 0;
            long v = std::stol(text, &used);
            if (used == text.size() && v >= 1 && v <= 1000000) return {};
        } catch (const std::exception&) {
        }
        return "expected a whole number of frames from 1 to 1000000, got \"" + text + "\"";
    },
    "FRAMES");

struct PlayFlags {
    double seconds = 0;
    std::string reportPath;
    std::string screenshotPath;
    int frames = 60;
    bool bot = false;
    std::string botProfile;
    std::string recordPath;

    // A timed run reports like `sim`: to the file, or to standard output when none is named.
    bool WantsReport() const { return !reportPath.empty() || seconds > 0; }
};

int Play(const app::SessionOptions& options, const PlayFlags& flags, int errorsBefore) {
#ifdef BREADSHOP_HAS_WINDOW
    // The window has no relaunch of its own for the monkey to ask for.
    if (flags.bot && ProfileOf(flags.botProfile) != app::BotProfile::Expert) {
        std::fprintf(stderr, "breadshop: the %s player plays only headless; try `breadshop sim --bot %s`\n",
                     flags.botProfile.c_str(), flags.botProfile.c_str());
        return 2;
    }
    // SDL would otherwise fall back to a driver that shows nothing and play on unseen.
    if (!engine::Window::HasDisplay()) {
        std::fprintf(stderr, "breadshop: cannot open a window: no display; try `breadshop sim`\n");
        return 1;
    }
    app::WindowRunOptions run;
    run.seconds = flags.seconds;
    run.screenshotPath = flags.screenshotPath;
    run.frames = flags.frames;
    run.timeFrames = flags.WantsReport();
    run.settingsPath = engine::SettingsFile::DefaultPath();
    run.writeUserFiles = !options.memory;
    run.bot = flags.bot;
    run.recordPath = flags.recordPath;
    app::WindowGame game(options, run);
    int status = game.Run(stopRequested) ? 0 : 1;
    if (flags.WantsReport()) {
        nlohmann::json report = app::MakeReport(options, game.Result(), errorsBefore);
        app::AddPlayFields(report, game.GetSession().GetScene(), game.FrameMs());
        app::AddProgressFields(report, game.GetSession().GetScene());
        if (const game::AutoplayPlayer* bot = game.Bot()) report["bot"] = app::BotReport(*bot);
        if (!app::WriteReport(report, flags.reportPath)) status = 1;
    }
    return SavedStatus(game.GetSession().Store(), status);
#else
    if (!flags.screenshotPath.empty() || !flags.recordPath.empty()) {
        std::fprintf(stderr, "breadshop: --screenshot and --record need a build with a window\n");
        return 2;
    }
    // No window in this build: play headless, a minute unless told otherwise.
    app::Session session(options);
    std::optional<app::RunBot> bot;
    if (flags.bot) bot.emplace(ProfileOf(flags.botProfile), session, options.seed);
    const float frameTime = engine::EngineLoop::kDefaultFrameTime;
    app::RunResult run = app::RunHeadless(
        session, engine::EngineLoop::FramesIn(flags.seconds > 0 ? flags.seconds : 60, frameTime), frameTime,
        &stopRequested, {}, app::BotHands(bot ? &*bot : nullptr));
    session.Flush();
    nlohmann::json report = app::MakeReport(options, run, errorsBefore);
    app::AddPlayFields(report, session.GetScene(), {});
    app::AddProgressFields(report, session.GetScene());
    if (bot) report["bot"] = bot->Report();
    return SavedStatus(session.Store(), app::WriteReport(report, flags.reportPath) ? 0 : 1);
#endif
}

// Plays a recording, headless or in a window to watch, and writes the report the recorded run
// wrote.
int Replay(const std::string& file, const std::string& scene, const std::string& reportPath, bool window) {
    // Optional so that it can be filled inside the try and still be used after it. It has to
    // outlive the game or headless replay below, as the window run gets a pointer to it.
    std::optional<app::InputReplay> recording;
    try {
        recording.emplace(app::InputReplay::Load(
            file, scene.empty() ? std::nullopt : std::optional<std::filesystem::path>(scene)));
    } catch (const app::ReplayError& e) {
        std::fprintf(stderr, "breadshop: cannot replay %s\n", e.what());
        // The same status as a bad command line: nothing was played.
        return 2;
    }
    const app::SessionOptions options = recording->StartOptions();
    // Taken after the load, so the count handed to MakeReport starts with the playback.
    const int errorsBefore = engine::Log::ErrorCount();
    int status = 0;
    nlohmann::json report;
    if (window) {
#ifdef BREADSHOP_HAS_WINDOW
        if (!engine::Window::HasDisplay()) {
            std::fprintf(stderr, "breadshop: cannot open a window: no display; try `breadshop sim`\n");
            return 1;
        }
        app::WindowRunOptions run;
        // Frame times are collected only for a recording made in the window, since only then do
        // the play fields go into the report.
        run.timeFrames = recording->FromWindow();
        run.settingsPath = engine::SettingsFile::DefaultPath();
        run.replay = &*recording;
        app::WindowGame game(options, run);
        status = game.Run(stopRequested) ? 0 : 1;
        report = app::MakeReport(options, game.Result(), errorsBefore);
        // Frame times are this window's own, like the wall-clock seconds.
        if (recording->FromWindow()) app::AddPlayFields(report, game.GetSession().GetScene(), game.FrameMs());
        app::AddProgressFields(report, game.GetSession().GetScene());
#else
        std::fprintf(stderr, "breadshop: --window needs a build with a window\n");
        return 2;
#endif
    } else {
        // Starts from the recording alone, so no display is needed even when the run was recorded
        // in a window. Play fields are still added for such a run, with no frame times.
        app::HeadlessReplay replay(*recording);
        const app::RunResult run = replay.Run(&stopRequested);
        report = app::MakeReport(options, run, errorsBefore);
        if (recording->FromWindow()) app::AddPlayFields(report, replay.GetSession().GetScene(), {});
        app::AddProgressFields(report, replay.GetSession().GetScene());
    }
    // The player is not run again: its own counts are the recorded run's.
    if (!recording->Bot().is_null()) report["bot"] = recording->Bot();
    if (!app::WriteReport(report, reportPath)) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Bread Shop: run a small bread shop. Without a command, plays in a window."};
    cli.set_version_flag("--version", std::string("breadshop ") + BREADSHOP_VERSION);
    cli.require_subcommand(0, 1);

    app::SessionOptions playOptions;
    playOptions.scenePath = app::Session::DefaultScenePath();
    std::string playSave;
    PlayFlags play;
    auto* playSeconds = cli.add_option("--seconds", play.seconds, "Quit after this many seconds of play")
                            ->check(kNotEmpty)
                            ->check(kPositiveSeconds);
    cli.add_option("--report", play.reportPath,
                   "Write the JSON report here when the game ends (with --seconds: default standard output)")
        ->check(kNotEmpty);
    auto* screenshot = cli.add_option("--screenshot", play.screenshotPath,
                                      "Draw --frames frames, write the last as a PNG here, quit")
                           ->check(kNotEmpty)
                           ->excludes(playSeconds);
    cli.add_option("--frames", play.frames, "Frames to draw before the screenshot (default 60)")
        ->check(kNotEmpty)
        ->check(kFrameCount)
        ->needs(screenshot);
    auto* playBot = AddBotOption(cli, play.botProfile,
                                 "Let the autoplay player play, to watch it (a person's input overrides it); "
                                 "the window offers only the expert");
    cli.add_option("--record", play.recordPath, "Write the run's input here, for `breadshop replay`")
        ->check(kNotEmpty);
    AddCommonOptions(cli, playOptions, playSave);

    CLI::App* sim = cli.add_subcommand("sim", "Run the shop headless for a number of simulated seconds");
    app::SessionOptions simOptions;
    simOptions.scenePath = app::Session::DefaultScenePath();
    std::string simSave, simReport;
    double simSeconds = 0;
    sim->add_option("--seconds", simSeconds, "Simulated seconds to run (60 frames a second)")
        ->required()
        ->check(kNotEmpty)
        ->check(kPositiveSeconds);
    sim->add_option("--seed", simOptions.seed, "Seed of the run's random numbers")
        ->check(kNotEmpty)
        ->check(kSeed);
    sim->add_option("--report", simReport, "Write the JSON report here (default: standard output)")
        ->check(kNotEmpty);
    std::string simBotProfile;
    auto* simBot = AddBotOption(*sim, simBotProfile,
                                "The autoplay player plays the run: expert (the default) or monkey (a fault "
                                "finder: random walks and taps, pauses and relaunches, from the seed)");
    bool simCheck = false;
    sim->add_flag("--check", simCheck,
                  "Check the shop's invariants after every frame; list what broke in the report's "
                  "invariants and exit 3 when any did");
    std::string simSeries;
    sim->add_option("--series", simSeries, "Write the run's time series here: a JSON line a simulated second")
        ->check(kNotEmpty);
    // For the reliability tests; see StateLog and MemoryWatch.
    std::string simStateLog;
    sim->add_option("--state-log", simStateLog, "Log every saved state the run passes through, with its time")
        ->check(kNotEmpty);
    double simMemoryEvery = 0;
    sim->add_option("--memory-every", simMemoryEvery,
                    "Add resident memory to the report: a sample every this many simulated seconds")
        ->check(kPositiveSeconds);
    AddCommonOptions(*sim, simOptions, simSave);
    std::string simRecord;
    sim->add_option("--record", simRecord, "Write the run's input here, for `breadshop replay`")
        ->check(kNotEmpty);

    CLI::App* replay = cli.add_subcommand("replay", "Play a run recorded with --record again and report it");
    std::string replayFile, replayReport, replayScene;
    replay->add_option("FILE", replayFile, "The recording")->required()->check(kNotEmpty);
    replay->add_option("--report", replayReport, "Write the JSON report here (default: standard output)")
        ->check(kNotEmpty);
    replay->add_option("--scene", replayScene, "The recorded scene, kept at another path")->check(kNotEmpty);
    bool replayWindow = false;
    replay->add_flag("--window", replayWindow, "Play it in a window to watch (closing the window ends it)");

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

    const bool isSim = sim->parsed();
    play.bot = playBot->count() > 0;
    app::SessionOptions& options = isSim ? simOptions : playOptions;
    const std::string& save = isSim ? simSave : playSave;
    if (!save.empty()) options.savePath = save;

    int errorsBefore = engine::Log::ErrorCount();
    try {
        if (balance.Parsed()) return balance.Run();
        if (replay->parsed()) return Replay(replayFile, replayScene, replayReport, replayWindow);
        if (!isSim) return Play(options, play, errorsBefore);
        app::Session session(options);
        std::optional<app::RunBot> bot;
        if (simBot->count() > 0) bot.emplace(ProfileOf(simBotProfile), session, options.seed);
        // The run's report, at the end and for every line of the series.
        auto report = [&](const app::RunResult& run) {
            nlohmann::json r = app::MakeReport(options, run, errorsBefore);
            app::AddProgressFields(r, session.GetScene());
            if (bot) r["bot"] = bot->Report();
            return r;
        };
        std::optional<app::SeriesRecorder> series;
        if (!simSeries.empty()) series.emplace(simSeries);
        std::optional<app::StateLog> stateLog;
        if (!simStateLog.empty()) {
            stateLog.emplace(simStateLog);
            stateLog->Watch(session.Store());  // the state the run starts from
        }
        std::optional<app::MemoryWatch> memory;
        if (simMemoryEvery > 0) memory.emplace(simMemoryEvery);
        std::function<void(const app::RunResult&)> afterFrame;
        if (series || stateLog || memory) {
            afterFrame = [&](const app::RunResult& sofar) {
                if (series)
                    series->AfterFrame(session.GetScene(), engine::EngineLoop::kDefaultFrameTime,
                                       sofar.simulatedSeconds, [&] { return report(sofar); });
                // The session's store of the moment: a relaunch opens the save again.
                if (stateLog) stateLog->Watch(session.Store());
                if (memory) memory->AfterFrame(sofar.simulatedSeconds);
            };
        }
        const float frameTime = engine::EngineLoop::kDefaultFrameTime;
        std::function<void(long)> beforeFrame = app::BotHands(bot ? &*bot : nullptr);
        const long simFrames = engine::EngineLoop::FramesIn(simSeconds, frameTime);
        std::optional<app::InputRecorder> recorder;
        if (!simRecord.empty()) {
            recorder.emplace(simRecord,
                             app::InputRecorder::Start{
                                 options.seed, options.scenePath, frameTime, session.StartValues(), false,
                                 bot ? app::BotProfileName(bot->Profile()) : "", session.ClockStart()});
            beforeFrame = [&, play = beforeFrame, launches = session.Launches()](long next) mutable {
                if (play) play(next);
                if (session.Launches() != launches) recorder->Relaunched(session.ClockStart());
                launches = session.Launches();
                // The input after the last frame never reaches the game.
                if (next < simFrames) recorder->Capture(session.GetScene());
            };
        }
        app::RunResult run = app::RunHeadless(session, simFrames, frameTime, &stopRequested, afterFrame,
                                              beforeFrame, simCheck || app::kCheckEveryRun);
        session.Flush();
        if (recorder) recorder->Finish(run.frames, bot ? bot->Report() : nlohmann::json());
        nlohmann::json r = report(run);
        if (memory) r["memory"] = memory->Report();
        if (simCheck) r["invariants"] = app::InvariantsReport(run.invariants);
        // Progress that could not be saved outranks a broken invariant: it is the player's loss.
        const int status = app::WriteReport(r, simReport) ? (simCheck && !run.invariants.empty() ? 3 : 0) : 1;
        return SavedStatus(session.Store(), status);
    } catch (const engine::SceneError& e) {
        // A scene that cannot be played is bad input, like a bad flag or recording.
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        return 1;
    }
}
