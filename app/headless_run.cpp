#include "app/headless_run.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "app/progress_report.h"
#include "app/serve_counter.h"
#include "engine/app/engine_loop.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"
#include "game/bot/autoplay_player.h"
#include "game/bot/bot_input.h"
#include "game/helpers/shop_invariants.h"

namespace app {

RunResult RunHeadless(engine::Scene& scene, long frames, float frameTime, const std::atomic<bool>* stop,
                      const std::function<void(const RunResult&)>& afterFrame,
                      const std::function<void(long next)>& beforeFrame, bool checkInvariants) {
    RunResult result;
    std::optional<game::ShopInvariants> invariants;
    if (checkInvariants) invariants.emplace(scene);
    ServeCounter serves;
    SpendCounter spends;
    const auto start = std::chrono::steady_clock::now();
    auto sofar = [&](long run) {
        result.frames = run;
        // Rounded to the microsecond: the frame time is a float, and 120 frames of it are not 2.0
        // to the last digit.
        result.simulatedSeconds = std::round(static_cast<double>(run) * frameTime * 1e6) / 1e6;
        result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.customersServed = serves.Count();
        result.cashSpent = spends.Spent();
        result.carsServed = serves.CarCount();
        return result;
    };
    if (beforeFrame) beforeFrame(0);
    engine::EngineLoop::AfterFrame watch;
    if (afterFrame || beforeFrame || invariants)
        watch = [&](long run) {
            if (invariants) invariants->Check();
            if (afterFrame) afterFrame(sofar(run));
            if (beforeFrame) beforeFrame(run);
        };
    const long run = engine::EngineLoop::RunFrames(scene, frames, frameTime, stop, watch);
    RunResult done = sofar(run);
    if (invariants) done.invariants = invariants->Broken();
    return done;
}

std::function<void(long next)> BotHands(engine::Scene& scene, game::AutoplayPlayer* bot) {
    if (!bot) return {};
    // The stick is found once, not every frame: the search walks every object of the scene. While
    // it lives it stays the first one there, as objects are only ever added behind it.
    return [&scene, bot, stick = engine::Ref<engine::VirtualStick>()](long) mutable {
        if (!stick) stick = scene.FindObjectOfType<engine::VirtualStick>(true);
        game::BotInput hands(stick.Get(), engine::EventSystem::Of(scene));
        bot->Step(hands, engine::EngineLoop::kDefaultFrameTime);
    };
}

}  // namespace app
