#pragma once
// The walk-in side of the shop: creates customers on a timer into a straight queue in front of
// the dine-in counter, and when one has been served sends it to the first free seat, moves the
// queue up and adds a customer at the back.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

namespace game {

class CustomerProfile;
class DiningTableProfile;

class DineInCustomerManager : public engine::Component {
public:
    // The scene's dine-in queue and tables, published when it wakes; nullptr when the scene has none.
    static DineInCustomerManager* Instance(const engine::Scene& scene);

    std::vector<engine::Ref<CustomerProfile>> customers;
    std::vector<engine::Ref<DiningTableProfile>> availableTables;
    engine::Prefab customerPrefab;
    int32_t maxCustomersAtOnce = 0;
    engine::Ref<engine::Transform> spawnPos;
    engine::Ref<engine::Transform> exitingPos;
    engine::Ref<engine::GameObject> noSeatError;
    float customerPlacingOffset = 0;
    float spawnDelay = 0;
    float startXOffset = 0;
    float startZOffset = 0;
    float curZVal = 0;
    float curTimer = 0;
    glm::vec3 reachingOffset{0};
    bool startSystem = false;
    bool templateRefused = false;  // the customer template has no CustomerProfile; said once

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    bool IsPlaceAvailableAtTable() const;
    void AddTableToTheCounter(DiningTableProfile& tableProfile);
    void SpawnNextCustomer();
    void PlayAnger();
    void StopAll();

    static void Describe(engine::TypeBuilder<DineInCustomerManager>& t);

private:
    void SpawnCustomer();
    void ResetSlots();
    void NextSlot();
};

}  // namespace game
