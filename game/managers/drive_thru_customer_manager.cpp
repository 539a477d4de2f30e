#include "game/managers/drive_thru_customer_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/scene_instance.h"
#include "game/managers/shop_events.h"
#include "game/profiles/customers/car_profile.h"

namespace game {

void DriveThruCustomerManager::Describe(engine::TypeBuilder<DriveThruCustomerManager>& t) {
    // One road and one window: a second manager would spawn a second line of cars onto it.
    t.OnePerScene();
    t.Field("carPrefab", &DriveThruCustomerManager::carPrefab, engine::Required);
    t.Field("carSpawnPos", &DriveThruCustomerManager::carSpawnPos, engine::Required);
    t.Field("maxCarsAllowed", &DriveThruCustomerManager::maxCarsAllowed);
    t.Field("carSpawningDelay", &DriveThruCustomerManager::carSpawningDelay);
}

DriveThruCustomerManager* DriveThruCustomerManager::Instance(const engine::Scene& scene) {
    return SceneInstance<DriveThruCustomerManager>::Of(scene);
}

void DriveThruCustomerManager::Awake() {
    SceneInstance<DriveThruCustomerManager>::Publish(*this);
    startSystem = scene().Prefs().GetInt(PrefKeys::HasCounterDriveThru, 0) != 0;
    // Copies without a car would never join the road and never leave: refuse the template once.
    if (carPrefab && !carPrefab.Get()->GetComponent<CarProfile>()) {
        engine::Log::Error(gameObject().Path() + ": DriveThruCustomerManager.carPrefab: the template \"" +
                           carPrefab.Get()->Name() + "\" has no CarProfile; no cars are sent");
        templateHasCar = false;
    }
}

void DriveThruCustomerManager::OnEnable() {
    ShopEvents::Of(scene()).OnDriveThurCustomerServed.Subscribe(this,
                                                                &DriveThruCustomerManager::SpawnNextCar);
}

void DriveThruCustomerManager::OnDisable() {
    ShopEvents::Of(scene()).OnDriveThurCustomerServed.Unsubscribe(this,
                                                                  &DriveThruCustomerManager::SpawnNextCar);
}

void DriveThruCustomerManager::LateUpdate() {
    // A car removed while still listed (it missed the window) must not hold its place for ever.
    std::erase_if(cars, [](const engine::Ref<CarProfile>& car) { return !car; });
    if (!startSystem || !templateHasCar || static_cast<int64_t>(cars.size()) >= maxCarsAllowed) return;
    if (curTimer < 0.1f) {
        curTimer = carSpawningDelay;
        SpawnCar();
    } else {
        curTimer -= FrameTime().deltaTime;
    }
}

void DriveThruCustomerManager::SpawnCar() {
    engine::GameObject& made =
        scene().Instantiate(carPrefab, carSpawnPos->Position(), carSpawnPos->Rotation());
    cars.emplace_back(made.GetComponent<CarProfile>());
}

void DriveThruCustomerManager::SpawnNextCar() {
    // Raised only for a served car, so the road is never empty here in play; nothing to let go
    // if it is.
    if (cars.empty()) return;
    engine::Ref<CarProfile> front = cars.front();
    cars.erase(cars.begin());
    if (front) front->StartMoving();
}

CarProfile* DriveThruCustomerManager::FrontCar() const {
    return cars.empty() ? nullptr : cars.front().Get();
}

}  // namespace game
