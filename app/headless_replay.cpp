#include "app/headless_replay.h"

#include <chrono>
#include <optional>

#include "app/headless_run.h"
#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"
#include "game/helpers/shop_invariants.h"

namespace app {

HeadlessReplay::HeadlessReplay(const InputReplay& recording)
    : recording(recording), session(std::make_unique<Session>(recording.StartOptions())) {}

RunResult HeadlessReplay::Run(const std::atomic<bool>* stop) {
    const auto start = std::chrono::steady_clock::now();
    long run = 0;
    std::optional<game::ShopInvariants> invariants;
    if (kCheckEveryRun) invariants.emplace(session->GetScene());
    while (run < recording.Frames()) {
        if (stop != nullptr && stop->load()) break;
        if (std::optional<SessionOptions> fresh = recording.ResetBefore(run)) {
            // The old store goes first, as in the window.
            invariants.reset();
            session.reset();
            session = std::make_unique<Session>(*fresh);
            if (kCheckEveryRun) invariants.emplace(session->GetScene());
            spends.Track();
            screen.Forget();
        }
        if (recording.RelaunchBefore(run)) {
            invariants.reset();
            session->Relaunch(recording.ClockBefore(run));
            if (kCheckEveryRun) invariants.emplace(session->GetScene());
            spends.Track();
            screen.Forget();
        }
        engine::Scene& scene = session->GetScene();
        if (std::optional<glm::ivec2> size = recording.ScreenSize(run)) screen.Apply(scene, *size);
        recording.Apply(scene, run);
        scene.Frame(recording.DeltaTime(run));
        engine::EngineLoop::EndFrame(scene);
        if (invariants) invariants->Check();
        ++run;
    }
    RunResult result;
    result.frames = run;
    result.simulatedSeconds = recording.SimulatedSeconds(run);
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.customersServed = serves.Count();
    result.carsServed = serves.CarCount();
    result.cashSpent = spends.Spent();
    return result;
}

}  // namespace app
