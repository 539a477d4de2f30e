/*
 * Registers a marker component whose description is empty: it has no fields.
 */
#include "game/profiles/food_profile.h"

#include "engine/core/type_builder.h"

namespace game {

void FoodProfile::Describe(engine::TypeBuilder<FoodProfile>&) {}

}  // namespace game
