#include "engine/engine_types.h"

#include "engine/anim/anim.h"
#include "engine/fx/fx.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // One line a folder; each folder registers its own component types.
    RegisterAnimTypes();
    RegisterFxTypes();
}

}  // namespace engine
