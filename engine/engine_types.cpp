/*
 * Runs the registration function of each engine folder once per process; a static flag turns later
 * calls into no-ops.
 */
#include "engine/engine_types.h"

#include "engine/anim/anim.h"
#include "engine/camera/camera_types.h"
#include "engine/fx/fx.h"
#include "engine/input/input_types.h"
#include "engine/mesh/mesh_types.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/tween/looping_move.h"
#include "engine/ui/ui_types.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before the folders run, so a call made from within one of them would return at once.
    done = true;
    // One line a folder; each folder registers its own component types.
    RegisterAnimTypes();
    RegisterCameraTypes();
    RegisterFxTypes();
    RegisterInputTypes();
    RegisterMeshTypes();
    RegisterNavTypes();
    RegisterPhysicsTypes();
    RegisterTweenTypes();
    RegisterUiTypes();
}

}  // namespace engine
