#pragma once
// A station's trigger: carriers entering drop onto its stack (toDrop) or load from it.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class DishCounter : public engine::Component {
public:
    bool toDrop = false;
    engine::Ref<StackingHandler> stack;

    static void Describe(engine::TypeBuilder<DishCounter>& t);
};

}  // namespace game
