#pragma once
// The bread machine: makes one item every workingDelay seconds onto its output stack until the
// stack holds soupMakingLimit items, and starts again as soon as one has been taken.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/enumerators/machine_state.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"

namespace engine {
class Collider;
class FillImage;
}  // namespace engine

namespace game {

class StackingHandler;

class SoupMachineProfile : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Machine; }
    void Describe(ShopLook& look) const override;

    int32_t prefId = 0;
    MachineState curState = MachineState::Free;
    engine::Ref<engine::Transform> machinePivot;
    float workingDelay = 0;
    float freeSyncDelay = 0;
    float changeInSize = 0;
    float originalSize = 0;
    engine::Prefab foodProfile;
    engine::Ref<engine::GameObject> workingVfx;
    engine::Ref<StackingHandler> stackingHandler;
    int32_t soupMakingLimit = 0;
    engine::Ref<engine::FillImage> workingFillerImage;
    engine::Ref<engine::GameObject> maxText;
    engine::Ref<engine::Collider> triggeringCol;
    float curTimer = 0;
    std::string prefKey;

    void Awake() override;
    void Start() override;

    Order CarrierOrder() const override { return Order::Machine; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void Update() override;
    void LateUpdate() override;

    void UpgradeTheItem();
    MachineState GetMachineCurState() const { return curState; }

    static void Describe(engine::TypeBuilder<SoupMachineProfile>& t);

private:
    bool StackIsFull() const;  // the output stack holds soupMakingLimit items or more
    void MachineStatesHandler();
    void FreeState();
    void WorkingState();
    void SetState(MachineState state);
    void SetFill(float amount);
};

}  // namespace game
