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

RunResult RunHeadless(const HeadlessSteps& steps, const std::atomic<bool>* stop) {
    RunResult result;
    // One checker a scene: a relaunch starts the shop's books anew.
    std::optional<game::ShopInvariants> invariants;
    std::vector<game::BrokenRule> broken;
    auto watchScene = [&] {
        if (!steps.checkInvariants) return;
        if (invariants) broken.insert(broken.end(), invariants->Broken().begin(), invariants->Broken().end());
        invariants.reset();
        invariants.emplace(steps.session().GetScene());
    };
    watchScene();
    const auto start = std::chrono::steady_clock::now();
    auto sofar = [&](long run) {
        result.frames = run;
        result.simulatedSeconds = steps.simulatedSeconds(run);
        result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    };
    // A new scene: its ShopRecord goes on with the run's counts.
    auto input = [&](long next) {
        if (!steps.beforeFrame || !steps.beforeFrame(next)) return;
        watchScene();
    };
    input(0);
    long run = 0;
    while (run < steps.frames) {
        if (stop != nullptr && stop->load()) break;
        engine::Scene& scene = steps.session().GetScene();
        scene.Frame(steps.deltaTime(run));
        engine::EngineLoop::EndFrame(scene);
        ++run;
        if (invariants) invariants->Check();
        if (steps.afterFrame) steps.afterFrame(sofar(run));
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

RunResult RunHeadless(Session& session, long frames, float frameTime, const std::atomic<bool>* stop,
                      const std::function<void(const RunResult&)>& afterFrame,
                      const std::function<void(long next)>& beforeFrame, bool checkInvariants) {
    HeadlessSteps steps;
    steps.frames = frames;
    steps.session = [&session]() -> Session& { return session; };
    steps.deltaTime = [frameTime](long) { return frameTime; };
    // Rounded to the microsecond: the frame time is a float, and 120 frames of it are not 2.0 to
    // the last digit.
    steps.simulatedSeconds = [frameTime](long run) {
        return std::round(static_cast<double>(run) * frameTime * 1e6) / 1e6;
    };
    if (beforeFrame) {
        steps.beforeFrame = [&session, &beforeFrame, launches = session.Launches()](long next) mutable {
            beforeFrame(next);
            if (session.Launches() == launches) return false;
            launches = session.Launches();
            return true;
        };
    }
    steps.afterFrame = afterFrame;
    steps.checkInvariants = checkInvariants;
    return RunHeadless(steps, stop);
}

std::function<void(long next)> BotHands(RunBot* bot) {
    if (!bot) return {};
    return [bot](long) { bot->BeforeFrame(); };
}

}  // namespace app
