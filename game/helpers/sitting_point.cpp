#include "game/helpers/sitting_point.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void SittingPoint::Describe(engine::TypeBuilder<SittingPoint>& t) {
    // Carriers collect the dirty trays by walking into the seat's trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("isOccupied", &SittingPoint::isOccupied);
    t.Field("stackingHandler", &SittingPoint::stackingHandler, engine::Required);
    t.Field("cashGenerationSystem", &SittingPoint::cashGenerationSystem);
}

void SittingPoint::Awake() {
    // The stack tells the seat when its last tray is taken, by whichever carrier or run.
    if (stackingHandler) stackingHandler->seat = this;
}

void SittingPoint::ClearTheSpot() {
    engine::Ref<CustomerProfile> guest = curCustomer;
    curCustomer.Reset();
    if (CustomerProfile* gone = guest.Get()) gone->SeatLetGo();
    isOccupied = false;
}

bool SittingPoint::OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    if (!stackingHandler) return true;
    trigger.StandOnSeat(*this);
    // A seat ends this entry's tests whatever happens: an empty seat, or hands full of food or
    // clean trays, leave it booked.
    if (stackingHandler->soupsMade.empty() || carrier.playerContents == PlayerContents::Tray ||
        carrier.playerContents == PlayerContents::Food)
        return false;
    trigger.CollectAtSeat(*this, carrier);
    return true;
}

void SittingPoint::OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    trigger.LeaveSeat(*this);
    trigger.Release(gameObject());
    if (stackingHandler) stackingHandler->CarrierLeft(carrier);
}

void SittingPoint::Describe(ShopLook& look) const {
    if (!look.dirtySeat && StackingHandler::CountIn(stackingHandler) > 0) look.dirtySeat = &gameObject();
}

}  // namespace game
