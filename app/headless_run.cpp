#include "app/headless_run.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"
#include "game/helpers/shop_invariants.h"

namespace app {

RunResult RunHeadless(Session& session, long frames, float frameTime, const std::atomic<bool>* stop,
                      const std::function<void(const RunResult&)>& afterFrame,
                      const std::function<void(long next)>& beforeFrame, bool checkInvariants) {
    RunResult result;
    // One checker a scene: a relaunch starts the shop's books anew.
    std::optional<game::ShopInvariants> invariants;
    std::vector<game::BrokenRule> broken;
    auto watchScene = [&] {
        if (!checkInvariants) return;
        if (invariants) broken.insert(broken.end(), invariants->Broken().begin(), invariants->Broken().end());
        invariants.emplace(session.GetScene());
    };
    watchScene();
    const auto start = std::chrono::steady_clock::now();
    auto sofar = [&](long run) {
        result.frames = run;
        // Rounded to the microsecond: the frame time is a float, and 120 frames of it are not 2.0
        // to the last digit.
        result.simulatedSeconds = std::round(static_cast<double>(run) * frameTime * 1e6) / 1e6;
        result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    };
    int launches = session.Launches();
    // A relaunch gives the run a new scene; its ShopRecord goes on with the run's counts.
    auto input = [&](long next) {
        if (!beforeFrame) return;
        beforeFrame(next);
        if (session.Launches() == launches) return;
        launches = session.Launches();
        watchScene();
    };
    input(0);
    long run = 0;
    while (run < frames) {
        if (stop != nullptr && stop->load()) break;
        engine::Scene& scene = session.GetScene();
        scene.Frame(frameTime);
        engine::EngineLoop::EndFrame(scene);
        ++run;
        if (invariants) invariants->Check();
        if (afterFrame) afterFrame(sofar(run));
        input(run);
    }
    RunResult done = sofar(run);
    if (invariants) {
        done.invariants = std::move(broken);
        done.invariants.insert(done.invariants.end(), invariants->Broken().begin(),
                               invariants->Broken().end());
    }
    return done;
}

std::function<void(long next)> BotHands(RunBot* bot) {
    if (!bot) return {};
    return [bot](long) { bot->BeforeFrame(); };
}

}  // namespace app
