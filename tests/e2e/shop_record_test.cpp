// The shop's read model over a seeded half hour of the expert on the shipped shop: what it counted
// where things happened is what the run's report said when the report worked it out by listening
// to the serve events and by watching the wallet fall.
#include "game/helpers/shop_record.h"

#include <gtest/gtest.h>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "game/helpers/cash_ledger.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

struct SeededRun {
    uint32_t seed;
    // As the report of this run said before the read model counted: guests, cars, cash spent and
    // the wallet at the end.
    long customersServed;
    long carsServed;
    int64_t cashSpent;
    int64_t cash;
};

class ShopRecordRun : public ::testing::TestWithParam<SeededRun> {};

TEST_P(ShopRecordRun, CountsWhatTheReportCountedAndTheBooksBalance) {
    const SeededRun& expected = GetParam();
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.scenePath = app::Session::DefaultScenePath();
    options.seed = expected.seed;
    options.memory = true;
    app::Session session(options);
    app::RunBot bot(app::BotProfile::Expert, session, expected.seed);
    app::RunHeadless(session, engine::EngineLoop::FramesIn(1800, kFrame), kFrame, nullptr, {},
                     app::BotHands(&bot), false);
    engine::Log::SetEcho(true);

    game::ShopRecord& shop = game::ShopRecord::Of(session.GetScene());
    const game::ShopRecord::Tally counts = shop.Counts();
    EXPECT_EQ(counts.customersServed, expected.customersServed);
    EXPECT_EQ(counts.carsServed, expected.carsServed);
    EXPECT_EQ(counts.cashSpent, expected.cashSpent);
    EXPECT_EQ(shop.Cash(), expected.cash);
    // Every coin the wallet holds came with it or was earned, less what was spent.
    const int64_t opened = game::CashLedger::Of(session.GetScene()).StartingWallet();
    EXPECT_EQ(opened + counts.cashEarned - counts.cashSpent, shop.Cash());
}

INSTANTIATE_TEST_SUITE_P(HalfAnHour, ShopRecordRun,
                         ::testing::Values(SeededRun{1, 498, 0, 78983, 2500},
                                           SeededRun{2, 500, 0, 81959, 161},
                                           SeededRun{3, 500, 0, 79469, 2730}),
                         [](const ::testing::TestParamInfo<SeededRun>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
