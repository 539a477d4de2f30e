#include "engine/engine_types.h"

#include "engine/physics/physics.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // One line a folder; each folder registers its own component types.
    RegisterPhysicsTypes();
}

}  // namespace engine
