#include "game/profiles/counters/dine_in_counter_profile.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"

namespace game {

void DineInCounterProfile::Describe(engine::TypeBuilder<DineInCounterProfile>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("stackingHandlerFood", &DineInCounterProfile::stackingHandlerFood, engine::Required);
    t.Field("stackingHandlerTray", &DineInCounterProfile::stackingHandlerTray, engine::Required);
}

}  // namespace game
