#pragma once
// The drive-thru counter's food stack: carriers with bread drop it here, and the counter's
// ReceptionProfile hands it to the cars at the window.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/helpers/carrier_station.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class DriveThruCounterProfile : public engine::Component, public CarrierStation {
public:
    engine::Ref<StackingHandler> stackingHandler;

    Order CarrierOrder() const override { return Order::DriveThruDrop; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    static void Describe(engine::TypeBuilder<DriveThruCounterProfile>& t);
};

}  // namespace game
