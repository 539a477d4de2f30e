#include "game/profiles/counters/dish_counter.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void DishCounter::Describe(engine::TypeBuilder<DishCounter>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("toDrop", &DishCounter::toDrop);
    t.Field("stack", &DishCounter::stack, engine::Required);
}

bool DishCounter::OnCarrierEnter(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (!stack) return true;
    stack->CarrierEntered(carrier);
    if (toDrop)
        carrier.StartDropping(*stack);
    else
        carrier.StartStacking(*stack);
    return true;
}

void DishCounter::OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    trigger.Release(gameObject());
    if (stack) stack->CarrierLeft(carrier);
}

void DishCounter::Describe(ShopLook& look) const {
    // The first shelf that clean trays are taken from.
    if (look.trayShelf || toDrop || !stack || stack->contents != PlayerContents::Tray) return;
    look.trayShelf = &gameObject();
    look.shelfTrays = StackingHandler::CountIn(stack);
}

}  // namespace game
