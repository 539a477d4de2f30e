#include "game/profiles/counters/dish_counter.h"

#include "engine/core/type_builder.h"
#include "engine/physics/collider.h"

namespace game {

void DishCounter::Describe(engine::TypeBuilder<DishCounter>& t) {
    // Carriers find the station by walking into its trigger.
    t.Requires<engine::Collider, &engine::Collider::IsTrigger>("trigger");
    t.Field("toDrop", &DishCounter::toDrop);
    t.Field("stack", &DishCounter::stack, engine::Required);
}

}  // namespace game
