/*
 * Registers the trash stack by name and marks it required; the type adds no other behaviour.
 */
#include "game/profiles/counters/trash_area_profile.h"

#include "engine/core/type_builder.h"

namespace game {

void TrashAreaProfile::Describe(engine::TypeBuilder<TrashAreaProfile>& t) {
    t.Field("stackingHandler", &TrashAreaProfile::stackingHandler, engine::Required);
}

}  // namespace game
