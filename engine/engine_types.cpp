#include "engine/engine_types.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // One line a folder; each folder registers its own component types.
}

}  // namespace engine
