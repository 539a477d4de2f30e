#pragma once
// Sits on a dine-in counter that a shop places already built, where no unlock zone builds it:
// on the counter's first frame it does what paying off the counter's zone does, storing
// "HasCounterDineIn" = 1 and starting the dine-in customers. A counter kept hidden starts
// nothing until it is shown.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace game {

class PrebuiltDineInCounter : public engine::Component {
public:
    void Start() override;

    static void Describe(engine::TypeBuilder<PrebuiltDineInCounter>& t);
};

}  // namespace game
