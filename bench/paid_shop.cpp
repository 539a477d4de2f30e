#include "paid_shop.h"

#include <glm/glm.hpp>
#include <stdexcept>

#include "app/session.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/workers_manager.h"

namespace bench {

namespace {
// Build zones 0..11 of the shipped shop; the last is the drive-thru window.
constexpr int kZones = 12;
}  // namespace

std::string PaidShop::ScenePath() {
    return app::Session::DefaultScenePath().string();
}

PaidShop::Save PaidShop::EveryZonePaid(bool cars) {
    Save save;
    for (int id = 0; id < kZones; ++id) save.emplace_back(game::PrefKeys::Key("Unlock", id), int32_t{1});
    save.emplace_back(game::PrefKeys::TutDone, int32_t{1});
    save.emplace_back(game::PrefKeys::HasCounterDineIn, int32_t{1});
    if (cars) save.emplace_back(game::PrefKeys::HasCounterDriveThru, int32_t{1});
    return save;
}

void PaidShop::Pay(engine::PrefsStore& prefs, bool cars) {
    for (const auto& [key, value] : EveryZonePaid(cars)) prefs.SetInt(key, std::get<int32_t>(value));
}

void PaidShop::MakeRoomForWorkers(engine::Scene& scene, int workers) {
    game::WorkersManager* roster = game::WorkersManager::Instance(scene);
    if (!roster) throw std::logic_error("the shop has no WorkersManager");
    // Pairs of spots 1.5 m apart in rows 2 m apart: nobody starts inside anybody.
    for (int i = 0; static_cast<int>(roster->spawnPositions.size()) < workers; ++i) {
        engine::GameObject& spot =
            scene.CreateObject("BenchSpawn" + std::to_string(roster->spawnPositions.size()));
        spot.transform().SetPosition(
            {8.0f + 1.5f * static_cast<float>(i % 2), 0, -1.5f + 2.0f * static_cast<float>(i / 2)});
        roster->spawnPositions.emplace_back(&spot.transform());
    }
    roster->maxWorkerAllowed = workers;
}

}  // namespace bench
