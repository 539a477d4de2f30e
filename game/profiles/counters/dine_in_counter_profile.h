#pragma once
// The dine-in counter's two drop stacks: carried food goes onto one, carried trays onto the other.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class DineInCounterProfile : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::CounterDrop; }
    void Describe(ShopLook& look) const override;

    engine::Ref<StackingHandler> stackingHandlerFood;
    engine::Ref<StackingHandler> stackingHandlerTray;

    Order CarrierOrder() const override { return Order::DineInDrop; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    static void Describe(engine::TypeBuilder<DineInCounterProfile>& t);
};

}  // namespace game
