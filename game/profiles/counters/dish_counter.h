#pragma once
// A station's trigger: carriers entering drop onto its stack (toDrop) or load from it.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class DishCounter : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Shelf; }
    void Describe(ShopLook& look) const override;

    bool toDrop = false;
    engine::Ref<StackingHandler> stack;

    Order CarrierOrder() const override { return Order::Shelf; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    static void Describe(engine::TypeBuilder<DishCounter>& t);
};

}  // namespace game
