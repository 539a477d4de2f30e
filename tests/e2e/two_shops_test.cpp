// Two shops in one process keep to their own: played by the expert frame for frame in turn, each
// ends with exactly the report and the state it ends with when it plays alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_run.h"
#include "app/progress_report.h"
#include "app/run_bot.h"
#include "app/run_report.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/registry.h"
#include "shop_state.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
constexpr long kFrames = 3 * 60 * 60;

std::string AssetsDir() {
    const char* assets = std::getenv("BREADSHOP_ASSETS");
    return assets && *assets ? assets : BREADSHOP_ASSETS_DIR;
}

app::SessionOptions Options(uint32_t seed) {
    app::SessionOptions options;
    options.memory = true;
    options.scenePath = AssetsDir() + "/scenes/shop.json";
    options.seed = seed;
    return options;
}

struct Outcome {
    std::string report;  // as `sim --bot` writes it, less the wall-clock time
    std::string state;
};

std::string Report(const app::SessionOptions& options, app::Session& session, const app::RunBot& bot,
                   const app::RunResult& run, int errorsBefore) {
    nlohmann::json report = app::MakeReport(session.GetScene(), options, run, errorsBefore);
    app::AddProgressFields(report, session.GetScene());
    report["bot"] = bot.Report();
    report.erase("wallSeconds");
    return report.dump(2);
}

// The shop played alone, through the loop `sim` runs.
Outcome PlayAlone(uint32_t seed) {
    const app::SessionOptions options = Options(seed);
    const int errorsBefore = engine::Log::ErrorCount();
    app::Session session(options);
    app::RunBot bot(app::BotProfile::Expert, session, seed);
    const app::RunResult run = app::RunHeadless(session, kFrames, kFrame, nullptr, {}, app::BotHands(&bot));
    Outcome outcome;
    outcome.report = Report(options, session, bot, run, errorsBefore);
    // After the report: telling the store's kinds apart logs errors, which the report counts.
    outcome.state = testing::ShopState(session.GetScene(), session.Store());
    return outcome;
}

// A shop stepped one frame at a time by the test, as `sim` steps it: the player's input, then the
// frame.
class Shop {
public:
    explicit Shop(uint32_t seed)
        : options(Options(seed)), session(options), bot(app::BotProfile::Expert, session, seed) {
        bot.BeforeFrame();
    }

    void Frame() {
        engine::Scene& scene = session.GetScene();
        scene.Frame(kFrame);
        engine::EngineLoop::EndFrame(scene);
        ++run.frames;
        bot.BeforeFrame();
    }

    std::string Report() {
        run.simulatedSeconds = std::round(static_cast<double>(run.frames) * kFrame * 1e6) / 1e6;
        return ::Report(options, session, bot, run, errorsBefore);
    }
    std::string State() { return testing::ShopState(session.GetScene(), session.Store()); }

private:
    const app::SessionOptions options;
    const int errorsBefore = engine::Log::ErrorCount();
    app::Session session;
    app::RunBot bot;
    app::RunResult run;
};

TEST(TwoShops, PlayedInTurnEachEndsAsItDoesAlone) {
    game::RegisterGameTypes();
    const Outcome aloneA = PlayAlone(1);
    const Outcome aloneB = PlayAlone(2);
    for (const Outcome* alone : {&aloneA, &aloneB})
        ASSERT_GT(nlohmann::json::parse(alone->report).value("customersServed", 0L), 10)
            << "long enough a run to serve, earn and build";

    Outcome inTurnA, inTurnB;
    {
        Shop a(1), b(2);
        for (long frame = 0; frame < kFrames; ++frame) {
            a.Frame();
            b.Frame();
        }
        // Both reports first: a state logs errors, which a report counts.
        inTurnA.report = a.Report();
        inTurnB.report = b.Report();
        inTurnA.state = a.State();
        inTurnB.state = b.State();
    }
    EXPECT_EQ(inTurnA.report, aloneA.report);
    EXPECT_EQ(inTurnB.report, aloneB.report);
    EXPECT_EQ(inTurnA.state, aloneA.state);
    EXPECT_EQ(inTurnB.state, aloneB.state);
}

}  // namespace
