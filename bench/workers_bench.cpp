// Frame logic (no drawing) of the shipped shop at its busiest: ten hired workers, the queue full
// and every seat in use, with the cashier and the washer hired. One benchmark iteration is one
// 60 Hz frame; the median frame time is reported beside Google Benchmark's mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/registry.h"
#include "paid_shop.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWorkers = 10;

struct BusyShop {
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;

    int SeatsInUse() const {
        int n = 0;
        for (auto* seat : scene->FindObjectsOfType<game::SittingPoint>()) n += seat->isOccupied ? 1 : 0;
        return n;
    }

    BusyShop() {
        engine::Log::SetEcho(false);
        game::RegisterGameTypes();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("WorkersCount", kWorkers);
        prefs->SetInt("HasHelperDineIn", 1);
        prefs->SetInt("HasHelper0", 1);
        bench::PaidShop::Pay(*prefs);
        scene = std::make_unique<engine::Scene>(*prefs, 3);
        engine::SceneLoader::LoadFile(*scene, bench::PaidShop::ScenePath());
        // The shop hires six; four more start on the open floor right of the tables.
        bench::PaidShop::MakeRoomForWorkers(*scene, kWorkers);
        // Trays for every seat, and guests that never finish eating, keep every seat taken once they are all
        // seated.
        auto* guest = scene->FindTemplate("Customer").Get()->GetComponent<game::CustomerProfile>();
        guest->mealEatingDelay = 1e6f;
        scene->FindObjectOfType<game::SinkMachineProfile>()->numberOfDishes = 12;
        for (int frame = 0; frame < 60 * 600 && SeatsInUse() < 8; ++frame) scene->Frame(kFrame);
        for (int frame = 0; frame < 60 * 30; ++frame) scene->Frame(kFrame);
    }
};

void BM_ShopFrameLogicTenWorkersFullShop(benchmark::State& state) {
    BusyShop shop;
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        shop.scene->Frame(kFrame);
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_ms"] = frameMs[frameMs.size() * 95 / 100];
    state.counters["workers"] =
        static_cast<double>(game::WorkersManager::Instance(*shop.scene)->curWorkers.size());
    state.counters["queue"] =
        static_cast<double>(game::DineInCustomerManager::Instance(*shop.scene)->customers.size());
    state.counters["seatsInUse"] = shop.SeatsInUse();
    state.counters["jobsDone"] = static_cast<double>(game::WorkersManager::Instance(*shop.scene)->JobsDone());
}
BENCHMARK(BM_ShopFrameLogicTenWorkersFullShop)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
