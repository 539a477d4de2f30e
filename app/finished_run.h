#pragma once
// A run that has ended, as its report needs it: every command that reports a run (sim, replay,
// a timed or reported window run) assembles the report here, from the same parts.
#include <nlohmann/json.hpp>
#include <vector>

#include "app/run_report.h"
#include "app/session.h"

namespace engine {
class Scene;
}

namespace app {

struct FinishedRun {
    FinishedRun(const SessionOptions& options, const RunResult& result, int errorsBefore,
                engine::Scene& scene)
        : options(options), result(result), errorsBefore(errorsBefore), scene(scene) {}

    const SessionOptions& options;
    const RunResult& result;
    int errorsBefore = 0;  // the error count when the run began
    engine::Scene& scene;  // the shop as the run left it
    // Where the player stands and how long the frames took (frameMs; none for a headless run):
    // the report of a window's run, or of a replay of one.
    bool playFields = false;
    std::vector<float> frameMs;
    nlohmann::json bot;           // what the autoplay player did; null when none played
    nlohmann::json memory;        // resident memory samples; null when not asked for
    bool listInvariants = false;  // list the invariants the run broke (`sim --check`)

    // The run's JSON report.
    nlohmann::json Report() const;
};

}  // namespace app
