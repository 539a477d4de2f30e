/*
 * Registers the counter's food and tray stacks by name, both required, since each kind of item
 * needs its own.
 */
#include "game/profiles/counters/dine_in_counter_profile.h"

#include "engine/core/type_builder.h"

namespace game {

void DineInCounterProfile::Describe(engine::TypeBuilder<DineInCounterProfile>& t) {
    t.Field("stackingHandlerFood", &DineInCounterProfile::stackingHandlerFood, engine::Required);
    t.Field("stackingHandlerTray", &DineInCounterProfile::stackingHandlerTray, engine::Required);
}

}  // namespace game
