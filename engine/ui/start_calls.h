#pragma once
// Calls operations of the scene's components once, before this object's first frame: what a
// scene wants switched on from the start without code of its own (a belt that scrolls, a sign
// that blinks). The bindings are written like a button's onClick:
//
//   {"type": "StartCalls", "calls": [{"target": "Sink/Water", "component": "TextureAnimate",
//                                     "operation": "MoveSetter", "argument": true}]}
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/ui/button_call.h"

namespace engine {

class StartCalls : public Component {
public:
    std::vector<ButtonCall> calls;

    // In order; a binding that cannot be called is logged and the rest still run.
    void Start() override;

    static void Describe(TypeBuilder<StartCalls>& t);
};

}  // namespace engine
