/*
 * Registers the trigger's direction flag and its stack, of which only the stack is required.
 */
#include "game/profiles/counters/dish_counter.h"

#include "engine/core/type_builder.h"

namespace game {

void DishCounter::Describe(engine::TypeBuilder<DishCounter>& t) {
    t.Field("toDrop", &DishCounter::toDrop);
    t.Field("stack", &DishCounter::stack, engine::Required);
}

}  // namespace game
