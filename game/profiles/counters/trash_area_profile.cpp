#include "game/profiles/counters/trash_area_profile.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"

namespace game {

void TrashAreaProfile::Describe(engine::TypeBuilder<TrashAreaProfile>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("stackingHandler", &TrashAreaProfile::stackingHandler, engine::Required);
}

}  // namespace game
