// The drive-thru road of the shipped shop under load: the queue full (maxCarsAllowed cars at and
// behind the window) and ten served cars driving off down the road. Goal: at most 0.3 ms a
// physics step, the cars' distance rays included. The whole frame of the shop around such a
// step is measured too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/physics/physics_system.h"
#include "engine/store/prefs_store.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/profiles/customers/car_profile.h"
#include "game/registry.h"
#include "paid_shop.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kLeaving = 10;

struct BusyRoad {
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
    std::unique_ptr<engine::Scene> scene;
    std::vector<game::CarProfile*> cars;     // the queue and the leaving ones
    std::vector<game::CarProfile*> leaving;  // driving off, 6 m apart
    engine::PhysicsSystem* physics = nullptr;

    BusyRoad() {
        game::RegisterGameTypes();
        engine::Log::SetEcho(false);
        bench::PaidShop::Pay(*prefs, true);
        scene = std::make_unique<engine::Scene>(*prefs);
        engine::SceneLoader::LoadFile(*scene, bench::PaidShop::ScenePath());
        auto& road = *game::DriveThruCustomerManager::Instance(*scene);
        // Until the queue has closed up behind the window.
        for (int i = 0; i < 60 * 40; ++i) {
            engine::EngineLoop::RunFrames(*scene, 1);
            bool still = static_cast<int>(road.cars.size()) == road.maxCarsAllowed;
            for (auto& car : road.cars) still = still && car && car->curSpeed == 0;
            if (still) break;
        }
        // Served cars on their way out, past the road's end so that nothing removes them.
        engine::Prefab tmpl = scene->FindTemplate("Car");
        const glm::vec3 lane = scene->Find("Road/End")->transform().Position();
        for (int i = 0; i < kLeaving; ++i) {
            engine::GameObject& car =
                scene->Instantiate(tmpl, lane + glm::vec3(0, 0, -3.0f - 6.0f * static_cast<float>(i)),
                                   glm::quat(glm::radians(glm::vec3(0, 180, 0))));
            auto* profile = car.GetComponent<game::CarProfile>();
            profile->hasReached = true;
            profile->turnTaken = true;
            leaving.push_back(profile);
        }
        engine::EngineLoop::RunFrames(*scene, 1, kStep);
        cars = scene->FindObjectsOfType<game::CarProfile>();
        physics = scene->FindSystem<engine::PhysicsSystem>();
    }

    // Keeps the leaving convoy on the road's far stretch: all of it moves back at once, so the
    // gaps stay and no ray meets the car ahead.
    void Rewind() {
        if (leaving.back()->transform().Position().z > -400) return;
        for (auto* car : leaving)
            car->transform().SetPosition(car->transform().Position() + glm::vec3(0, 0, 300));
    }
};

// The cars' rays and one step of the shop's physics world, with the cars moved as a frame
// would move them.
void BM_DriveThruPhysicsStep(benchmark::State& state) {
    BusyRoad road;
    for (auto _ : state) {
        for (auto* car : road.cars) car->LateUpdate();
        for (auto* car : road.cars) car->FixedUpdate();
        road.physics->FixedStep(kStep);
        road.Rewind();
    }
    state.counters["cars"] = static_cast<double>(road.cars.size());
    state.counters["moving"] = 0;
    state.counters["queued"] = 0;
    for (auto* car : road.cars) state.counters[car->curSpeed > 0 ? "moving" : "queued"] += 1;
}
BENCHMARK(BM_DriveThruPhysicsStep)->Unit(benchmark::kMicrosecond);

// A whole frame of the shop of one physics step's length, with the road as above.
void BM_DriveThruShopFrame(benchmark::State& state) {
    BusyRoad road;
    for (auto _ : state) {
        road.scene->Frame(kStep);
        road.Rewind();
    }
    state.counters["moving"] = 0;
    state.counters["queued"] = 0;
    for (auto* car : road.cars) state.counters[car->curSpeed > 0 ? "moving" : "queued"] += 1;
}
BENCHMARK(BM_DriveThruShopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
