#pragma once
// One seat. It stays booked from being chosen until a carrier collects the dirty tray its
// customer left on its stack: whatever takes the stack's last tray frees the seat.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"

namespace game {

class CashGenerationSystem;
class CustomerProfile;
class StackingHandler;

class SittingPoint : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Seat; }
    void Describe(ShopLook& look) const override;

    bool isOccupied = false;
    engine::Ref<CustomerProfile> curCustomer;
    engine::Ref<StackingHandler> stackingHandler;
    engine::Ref<CashGenerationSystem> cashGenerationSystem;

    void UseTheSpot() { isOccupied = true; }
    // Leaves curCustomer as it is.
    void EmptyTheSpot() { isOccupied = false; }
    bool IsOccupied() const { return isOccupied; }
    // Its tray is being collected: the seat is free for the next guest and names nobody.
    void ClearTheSpot();

    Order CarrierOrder() const override { return Order::Seat; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    void Awake() override;

    static void Describe(engine::TypeBuilder<SittingPoint>& t);
};

}  // namespace game
