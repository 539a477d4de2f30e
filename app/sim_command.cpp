#include "app/sim_command.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>

#include "app/command_options.h"
#include "app/finished_run.h"
#include "app/headless_run.h"
#include "app/input_recorder.h"
#include "app/memory_watch.h"
#include "app/run_bot.h"
#include "app/series_recorder.h"
#include "app/state_log.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace app {

SimCommand::SimCommand(CLI::App& cli) {
    command = cli.add_subcommand("sim", "Run the shop headless for a number of simulated seconds");
    options.scenePath = Session::DefaultScenePath();
    command->add_option("--seconds", seconds, "Simulated seconds to run (60 frames a second)")
        ->required()
        ->check(kNotEmpty)
        ->check(kPositiveSeconds);
    command->add_option("--seed", options.seed, "Seed of the run's random numbers")
        ->check(kNotEmpty)
        ->check(kSeed);
    command->add_option("--report", reportPath, "Write the JSON report here (default: standard output)")
        ->check(kNotEmpty);
    bot = AddBotOption(*command, botProfile,
                       "The autoplay player plays the run: expert (the default), casual (the expert's "
                       "choices at a person's pace, in sessions with hours away, from the seed) or monkey "
                       "(a fault finder: random walks and taps, pauses and relaunches, from the seed)");
    command->add_flag("--check", check,
                      "Check the shop's invariants after every frame; list what broke in the report's "
                      "invariants and exit 3 when any did");
    command
        ->add_option("--series", seriesPath,
                     "Write the run's time series here: a JSON line a simulated second")
        ->check(kNotEmpty);
    // For the reliability tests; see StateLog and MemoryWatch.
    command
        ->add_option("--state-log", stateLogPath,
                     "Log every saved state the run passes through, with its time")
        ->check(kNotEmpty);
    command
        ->add_option("--memory-every", memoryEvery,
                     "Add resident memory to the report: a sample every this many simulated seconds")
        ->check(kPositiveSeconds);
    AddCommonOptions(*command, options, save);
    command->add_option("--record", recordPath, "Write the run's input here, for `breadshop replay`")
        ->check(kNotEmpty);
}

bool SimCommand::Parsed() const {
    return command->parsed();
}

int SimCommand::Run(const std::atomic<bool>& stop) {
    if (!save.empty()) options.savePath = save;
    const int errorsBefore = engine::Log::ErrorCount();
    Session session(options);
    std::optional<RunBot> player;
    if (bot->count() > 0) player.emplace(ProfileOf(botProfile), session, options.seed);
    auto finished = [&](const RunResult& run) {
        FinishedRun done{options, run, errorsBefore, session.GetScene()};
        if (player) done.bot = player->Report();
        return done;
    };
    std::optional<SeriesRecorder> series;
    if (!seriesPath.empty()) series.emplace(seriesPath);
    std::optional<StateLog> stateLog;
    if (!stateLogPath.empty()) {
        stateLog.emplace(stateLogPath);
        stateLog->Watch(session.Store());  // the state the run starts from
    }
    std::optional<MemoryWatch> memory;
    if (memoryEvery > 0) memory.emplace(memoryEvery);
    std::function<void(const RunResult&)> afterFrame;
    if (series || stateLog || memory) {
        afterFrame = [&](const RunResult& sofar) {
            // Every line of the series holds the report of the run so far.
            if (series)
                series->AfterFrame(session.GetScene(), engine::EngineLoop::kDefaultFrameTime,
                                   sofar.simulatedSeconds, [&] { return finished(sofar).Report(); });
            // The session's store of the moment: a relaunch opens the save again.
            if (stateLog) stateLog->Watch(session.Store());
            if (memory) memory->AfterFrame(sofar.simulatedSeconds);
        };
    }
    const float frameTime = engine::EngineLoop::kDefaultFrameTime;
    std::function<void(long)> beforeFrame = BotHands(player ? &*player : nullptr);
    const long frames = engine::EngineLoop::FramesIn(seconds, frameTime);
    std::optional<InputRecorder> recorder;
    if (!recordPath.empty()) {
        recorder.emplace(
            recordPath,
            InputRecorder::Start{options.seed, options.scenePath, frameTime, session.StartValues(), false,
                                 player ? BotProfileName(player->Profile()) : "", session.ClockStart()});
        beforeFrame = [&, play = beforeFrame, launches = session.Launches()](long next) mutable {
            if (play) play(next);
            if (session.Launches() != launches) recorder->Relaunched(session.ClockStart());
            launches = session.Launches();
            // The input after the last frame never reaches the game.
            if (next < frames) recorder->Capture(session.GetScene());
        };
    }
    const RunResult run =
        RunHeadless(session, frames, frameTime, &stop, afterFrame, beforeFrame, check || kCheckEveryRun);
    session.Flush();
    if (recorder) recorder->Finish(run.frames, player ? player->Report() : nlohmann::json());
    FinishedRun done = finished(run);
    if (memory) done.memory = memory->Report();
    done.listInvariants = check;
    // Progress that could not be saved outranks a broken invariant: it is the player's loss.
    const int status =
        WriteReport(done.Report(), reportPath) ? (check && !run.invariants.empty() ? 3 : 0) : 1;
    return SavedStatus(session.Store(), status);
}

}  // namespace app
