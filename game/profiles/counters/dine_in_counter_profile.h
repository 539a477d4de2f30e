#pragma once
// The dine-in counter's two drop stacks: carried food goes onto one, carried trays onto the other.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class DineInCounterProfile : public engine::Component {
public:
    engine::Ref<StackingHandler> stackingHandlerFood;
    engine::Ref<StackingHandler> stackingHandlerTray;

    static void Describe(engine::TypeBuilder<DineInCounterProfile>& t);
};

}  // namespace game
