#pragma once
// The drive-thru road: once the drive-thru counter is built, sends a car from the spawn point
// every carSpawningDelay seconds while fewer than maxCarsAllowed are on their way to or waiting
// at the window, and lets the front car go each time a car has been served.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

namespace game {

class CarProfile;

class DriveThruCustomerManager : public engine::Component {
public:
    // The scene's drive-thru road, published when it wakes; nullptr when the scene has none.
    static DriveThruCustomerManager* Instance(const engine::Scene& scene);

    // Element 0 is the front car; released cars are no longer listed.
    std::vector<engine::Ref<CarProfile>> cars;
    engine::Prefab carPrefab;
    engine::Ref<engine::Transform> carSpawnPos;
    int32_t maxCarsAllowed = 0;
    float carSpawningDelay = 0;  // seconds
    float curTimer = 0;
    bool startSystem = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Lets the front car drive off. Raised through OnDriveThurCustomerServed once per served car.
    void SpawnNextCar();
    // The car at the front of the road, or nullptr when none is listed.
    CarProfile* FrontCar() const;

    static void Describe(engine::TypeBuilder<DriveThruCustomerManager>& t);

private:
    void SpawnCar();

    bool templateHasCar = true;
};

}  // namespace game
