#pragma once
// The JSON report of a run: `sim` writes it, and so does a timed or reported run in the window,
// which adds where the player stands and how long its frames took.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/helpers/shop_invariants.h"

namespace engine {
class Scene;
}
namespace game {
class AutoplayPlayer;
}

namespace app {

struct RunResult {
    double simulatedSeconds = 0;
    long frames = 0;
    double wallSeconds = 0;
    // The shop's invariants broken during the run, once for each rule and object, when checked.
    std::vector<game::BrokenRule> invariants;
};

// The report of the run `run` that ended in `scene`: simulatedSeconds, frames, wallSeconds, seed,
// cash, customersServed, carsServed, cashSpent, loggedErrors (errors logged since the count
// `errorsBefore` was taken), workers (hired), jobsDone (loading and dropping runs the workers
// completed) and onboarding, read from the scene's ShopRecord: the run's counts and the shop as
// the run left it.
nlohmann::json MakeReport(engine::Scene& scene, const SessionOptions& options, const RunResult& run,
                          int errorsBefore);

// The onboarding script's state: {complete, index, missions: [{state, atSeconds}]}, the missions
// being those reached in this run in order; null when the scene has no script.
nlohmann::json OnboardingReport(engine::Scene& scene);

// Adds player.position ([x, y, z] of the object with PlayerMovement, or null) and frameMs (median
// and p95 of `frameMs`, null when no frame was timed).
void AddPlayFields(nlohmann::json& report, engine::Scene& scene, std::vector<float> frameMs);

// What the autoplay player did, for the report of a run it played: stuck, recoveries, taps,
// purchasesStarted, and its profile, expert.
nlohmann::json BotReport(const game::AutoplayPlayer& bot);

// The invariants broken in a run: [{name, object, frame, detail}], in the order found.
nlohmann::json InvariantsReport(const std::vector<game::BrokenRule>& broken);

// Writes the report to the file, or to standard output when no file is named. Says why on
// standard error and returns false when the file cannot be written.
bool WriteReport(const nlohmann::json& report, const std::string& path);

}  // namespace app
