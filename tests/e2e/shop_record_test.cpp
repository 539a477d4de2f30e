// The shop's read model over a seeded half hour of the expert on the shipped shop: what it counted
// where things happened is what a watcher from outside counts by listening to the serve events and
// by watching every change of the wallet.
#include "game/helpers/shop_record.h"

#include <gtest/gtest.h>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "game/helpers/cash_ledger.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

// Counts from outside the shop: the serve events, and every rise and fall of the wallet. Only the
// shop's own notes raise it and only zones and rows take from it, one at a time.
// It must not outlive the scene it listens to.
class Watcher {
public:
    explicit Watcher(engine::Scene& scene) : scene(scene), events(game::ShopEvents::Of(scene)) {
        events.OnDineInCustomerServed.Subscribe(this, &Watcher::Served);
        events.OnDriveThurCustomerServed.Subscribe(this, &Watcher::CarServed);
        events.OnCashUpdated.Subscribe(this, &Watcher::CashUpdated);
        const game::CashManager* wallet = game::CashManager::Instance(scene);
        last = wallet ? wallet->totalCash : 0;
    }
    ~Watcher() {
        events.OnDineInCustomerServed.Unsubscribe(this, &Watcher::Served);
        events.OnDriveThurCustomerServed.Unsubscribe(this, &Watcher::CarServed);
        events.OnCashUpdated.Unsubscribe(this, &Watcher::CashUpdated);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    game::ShopRecord::Tally seen;

private:
    void Served() { ++seen.customersServed; }
    void CarServed() { ++seen.carsServed; }
    void CashUpdated() {
        const int64_t now = game::CashManager::Instance(scene)->totalCash;
        if (now > last) seen.cashEarned += now - last;
        if (now < last) seen.cashSpent += last - now;
        last = now;
    }
    engine::Scene& scene;
    game::ShopEvents& events;
    int64_t last = 0;
};

class ShopRecordRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ShopRecordRun, CountsWhatAWatcherCountsAndTheBooksBalance) {
    const uint32_t seed = GetParam();
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.scenePath = app::Session::DefaultScenePath();
    options.seed = seed;
    options.memory = true;
    app::Session session(options);
    Watcher watcher(session.GetScene());
    app::RunBot bot(app::BotProfile::Expert, session, seed);
    app::RunHeadless(session, engine::EngineLoop::FramesIn(1800, kFrame), kFrame, nullptr, {},
                     app::BotHands(&bot), false);
    engine::Log::SetEcho(true);

    game::ShopRecord& shop = game::ShopRecord::Of(session.GetScene());
    const game::ShopRecord::Tally counts = shop.Counts();
    EXPECT_EQ(counts.customersServed, watcher.seen.customersServed);
    EXPECT_EQ(counts.carsServed, watcher.seen.carsServed);
    EXPECT_EQ(counts.cashEarned, watcher.seen.cashEarned);
    EXPECT_EQ(counts.cashSpent, watcher.seen.cashSpent);
    EXPECT_GT(counts.customersServed, 100) << "half an hour of serving";
    // Every coin the wallet holds came with it or was earned, less what was spent.
    const int64_t opened = game::CashLedger::Of(session.GetScene()).StartingWallet();
    EXPECT_EQ(opened + counts.cashEarned - counts.cashSpent, shop.Cash());
}

INSTANTIATE_TEST_SUITE_P(HalfAnHour, ShopRecordRun, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
