// The shipped shop played headless by the autoplay player, through the same run `breadshop sim
// --bot` plays: every zone paid, cars coming to the drive-thru, ten workers, the cashier and the
// washer hired, customers that eat and leave, and trays enough for every seat. Goal: at least
// 1,000 simulated seconds a wall second on one core. One benchmark iteration is half a simulated
// minute.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/shop_record.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "paid_shop.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
constexpr int kWorkers = 10;
constexpr long kIterationFrames = 60 * 30;
// Until the tables have filled and the cars queue.
constexpr long kWarmFrames = 60 * 180;
// Trays in play, two a seat: with the shop's six, the tables wait on the sink and stay half empty.
constexpr int kTrays = 16;

app::SessionOptions BotShopOptions() {
    app::SessionOptions options;
    options.memory = true;
    options.seed = 1;
    options.scenePath = bench::PaidShop::ScenePath();
    options.startValues = bench::PaidShop::EveryZonePaid(true);
    options.startValues.emplace_back(std::string(game::PrefKeys::WorkersCount), int32_t{kWorkers});
    options.startValues.emplace_back("HasHelperDineIn", int32_t{1});  // the cashier
    options.startValues.emplace_back("HasHelper0", int32_t{1});       // the washer
    return options;
}

struct BotShop {
    app::Session session{BotShopOptions()};
    app::RunBot bot{app::BotProfile::Expert, session, 1};
    std::function<void(long)> hands;

    BotShop() {
        bench::PaidShop::MakeRoomForWorkers(session.GetScene(), kWorkers);
        session.GetScene().FindObjectOfType<game::SinkMachineProfile>()->numberOfDishes = kTrays;
        hands = app::BotHands(&bot);
    }

    app::RunResult Play(long frames) { return app::RunHeadless(session, frames, kFrame, nullptr, {}, hands); }

    int Seats(bool inUse) {
        int n = 0;
        for (const game::SittingPoint* seat : session.GetScene().FindObjectsOfType<game::SittingPoint>())
            n += !inUse || seat->IsOccupied() ? 1 : 0;
        return n;
    }
};

void BM_BotPlaysFullShop(benchmark::State& state) {
    engine::Log::SetEcho(false);
    BotShop shop;
    shop.Play(kWarmFrames);
    // The shop's own counts, less the warm-up's.
    const game::ShopRecord::Tally warm = game::ShopRecord::Of(shop.session.GetScene()).Counts();
    double simSeconds = 0;
    long seatSamples = 0, seatsInUse = 0;
    for (auto _ : state) {
        const app::RunResult run = shop.Play(kIterationFrames);
        simSeconds += run.simulatedSeconds;
        state.PauseTiming();
        seatsInUse += shop.Seats(true);
        ++seatSamples;
        state.ResumeTiming();
    }
    engine::Log::SetEcho(true);
    const game::ShopRecord::Tally done = game::ShopRecord::Of(shop.session.GetScene()).Counts();
    const long customers = done.customersServed - warm.customersServed;
    const long cars = done.carsServed - warm.carsServed;
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
    state.counters["seats"] = shop.Seats(false);
    state.counters["seatsInUse"] = static_cast<double>(seatsInUse) / static_cast<double>(seatSamples);
    state.counters["customersServed"] = static_cast<double>(customers);
    state.counters["carsServed"] = static_cast<double>(cars);
    state.counters["workers"] =
        static_cast<double>(game::WorkersManager::Instance(shop.session.GetScene())->curWorkers.size());
}
BENCHMARK(BM_BotPlaysFullShop)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
