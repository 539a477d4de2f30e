#pragma once
// Marks the food item template. Nothing depends on it; it names what an item is in the scene.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace game {

class FoodProfile : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FoodProfile>& t);
};

}  // namespace game
