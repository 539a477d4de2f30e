// A relaunch inside a run is a launch from the save: the run that relaunches half way ends where
// two runs, one after the other over one save file, end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/shop_record.h"

namespace {

using StoreValues = std::vector<std::pair<std::string, engine::PrefValue>>;

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
// Long enough for the expert to build, stock and serve in each half, so that the scene holds
// plenty that no save keeps (stacks, guests, notes in flight) when it is closed.
constexpr long kHalf = 90 * 60;
constexpr uint32_t kSeed = 4;

app::SessionOptions Options(const std::filesystem::path& save) {
    app::SessionOptions options;
    options.scenePath = app::Session::DefaultScenePath();
    options.seed = kSeed;
    if (save.empty())
        options.memory = true;
    else
        options.savePath = save;
    return options;
}

// One launch of the game over the save: the expert plays `frames` frames. Gives the shop's counts.
game::ShopRecord::Tally PlayOnce(const std::filesystem::path& save, long frames,
                                 StoreValues* endValues = nullptr) {
    app::Session session(Options(save));
    app::RunBot bot(app::BotProfile::Expert, session, kSeed);
    app::RunHeadless(session, frames, kFrame, nullptr, {}, app::BotHands(&bot));
    if (endValues) *endValues = session.Store().Values();
    return game::ShopRecord::Of(session.GetScene()).Counts();
}

TEST(Relaunch, MidRunEndsWithTheStoreOfTwoRunsOverOneSave) {
    engine::Log::SetEcho(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("breadshop-relaunch-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    // Two launches over one save file.
    const std::filesystem::path twoRuns = dir / "two.db";
    StoreValues halfway, expected;
    const game::ShopRecord::Tally first = PlayOnce(twoRuns, kHalf, &halfway);
    const game::ShopRecord::Tally second = PlayOnce(twoRuns, kHalf, &expected);
    ASSERT_NE(halfway, expected) << "the second half changed nothing: the test shows nothing";
    ASSERT_GT(first.customersServed + second.customersServed, 0);

    // One run that relaunches half way, with the save in memory and in a file.
    for (const bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "save file" : "in memory");
        const int errorsBefore = engine::Log::ErrorCount();
        app::Session session(Options(inFile ? dir / "one.db" : std::filesystem::path()));
        app::RunBot bot(app::BotProfile::Expert, session, kSeed);
        const app::RunResult run = app::RunHeadless(session, 2 * kHalf, kFrame, nullptr, {}, [&](long next) {
            if (next == kHalf) session.Relaunch();
            bot.BeforeFrame();
        });
        EXPECT_EQ(session.Launches(), 2);
        EXPECT_EQ(session.Store().Values(), expected);
        // The run's counts go on across the relaunch.
        EXPECT_EQ(run.frames, 2 * kHalf);
        const game::ShopRecord::Tally counts = game::ShopRecord::Of(session.GetScene()).Counts();
        EXPECT_EQ(counts.customersServed, first.customersServed + second.customersServed);
        EXPECT_EQ(counts.carsServed, first.carsServed + second.carsServed);
        EXPECT_EQ(counts.cashEarned, first.cashEarned + second.cashEarned);
        EXPECT_EQ(counts.cashSpent, first.cashSpent + second.cashSpent);
        EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
