#pragma once
// A trigger whose stack carriers always drop onto.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class TrashAreaProfile : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::SinkDrop; }
    void Describe(ShopLook& look) const override;

    engine::Ref<StackingHandler> stackingHandler;

    Order CarrierOrder() const override { return Order::Trash; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    static void Describe(engine::TypeBuilder<TrashAreaProfile>& t);
};

}  // namespace game
