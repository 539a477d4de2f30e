#pragma once
// A trigger whose stack carriers always drop onto.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/profiles/stacking_handler.h"

namespace game {

class TrashAreaProfile : public engine::Component {
public:
    engine::Ref<StackingHandler> stackingHandler;

    static void Describe(engine::TypeBuilder<TrashAreaProfile>& t);
};

}  // namespace game
