#include "game/profiles/counters/dine_in_counter_profile.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void DineInCounterProfile::Describe(engine::TypeBuilder<DineInCounterProfile>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("stackingHandlerFood", &DineInCounterProfile::stackingHandlerFood, engine::Required);
    t.Field("stackingHandlerTray", &DineInCounterProfile::stackingHandlerTray, engine::Required);
}

bool DineInCounterProfile::OnCarrierEnter(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (carrier.playerContents == PlayerContents::Tray && stackingHandlerTray) {
        stackingHandlerTray->CarrierEntered(carrier);
        carrier.StartDropping(*stackingHandlerTray);
    }
    // Read again: the tray run above may already have changed what the carrier holds.
    if (carrier.playerContents == PlayerContents::Food && stackingHandlerFood) {
        stackingHandlerFood->CarrierEntered(carrier);
        carrier.StartDropping(*stackingHandlerFood);
    }
    return true;
}

void DineInCounterProfile::OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    trigger.Release(gameObject());
    // This carrier stays at the tray stack: its tray drop in progress runs on until its hands are
    // empty.
    if (stackingHandlerFood) stackingHandlerFood->CarrierLeft(carrier);
}

void DineInCounterProfile::Describe(ShopLook& look) const {
    // Drops go to the counter that serves, when there is one (it says so itself).
    if (!look.counterDrop) look.counterDrop = &gameObject();
}

}  // namespace game
