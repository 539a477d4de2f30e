#pragma once
// The dish sink: washes one dirty tray at a time from dirtyStack onto cleanStack, while the
// player stands at it or at any time once it has its helper. Starts with a few clean trays.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/helpers/shop_station.h"

namespace game {

class BoardingManager;
class StackingHandler;

class SinkMachineProfile : public engine::Component, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Sink; }
    void Describe(ShopLook& look) const override;

    int32_t prefsId = 0;
    int32_t numberOfDishes = 0;
    engine::Ref<engine::Transform> machinePivot;
    float changeInSize = 0;
    float originalSize = 0;
    engine::Ref<StackingHandler> cleanStack;
    engine::Ref<StackingHandler> dirtyStack;
    float washingDelayPerDish = 0;
    engine::Prefab dishPrefab;
    engine::Ref<engine::GameObject> workerObj;
    engine::Ref<engine::GameObject> workingVfx;
    engine::Ref<BoardingManager> tut;
    bool hasWorker = false;
    bool isPlayerTriggering = false;
    float curTimer = 0;
    bool animPlayed = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void UpgradeTheItem();
    void SpawnCleanDishes();

    static void Describe(engine::TypeBuilder<SinkMachineProfile>& t);
};

}  // namespace game
