#pragma once
// The dish sink: washes one dirty tray at a time from dirtyStack onto cleanStack, while the
// player stands at it or at any time once it has its helper. Its set of numberOfDishes trays is
// laid onto cleanStack the first time; from then on each tray is kept where it lies across a
// relaunch, and at a launch the sink lays again only the trays no place holds (those that were
// with guests, who do not come back), so the shop always has its whole set.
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
    // Lays `count` clean trays onto cleanStack, each hopping there from the sink.
    void SpawnCleanDishes(int32_t count);
    // Trays on the shop's tray stacks and in carriers' hands.
    int32_t TraysInTheShop() const;

    static void Describe(engine::TypeBuilder<SinkMachineProfile>& t);

private:
    bool traysKept = false;  // the save held TraysLaid when the shop woke
    bool topUpDue = false;   // lay the missing trays at the first frame, once every place is laid
};

}  // namespace game
