#include "game/profiles/counters/trash_area_profile.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void TrashAreaProfile::Describe(engine::TypeBuilder<TrashAreaProfile>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("stackingHandler", &TrashAreaProfile::stackingHandler, engine::Required);
}

bool TrashAreaProfile::OnCarrierEnter(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (!stackingHandler) return true;
    stackingHandler->CarrierEntered(carrier);
    carrier.StartDropping(*stackingHandler);
    return true;
}

void TrashAreaProfile::OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    trigger.Release(gameObject());
    if (stackingHandler) stackingHandler->CarrierLeft(carrier);
}

void TrashAreaProfile::Describe(ShopLook& look) const {
    if (!look.sinkDrop) look.sinkDrop = &gameObject();
}

}  // namespace game
