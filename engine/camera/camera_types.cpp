/*
 * Enters the camera components in the shared type registry, where lookups by type find their
 * names.
 */
#include "engine/camera/camera_types.h"

#include "engine/core/type_registry.h"

namespace engine {

void RegisterCameraTypes() {
    auto& r = TypeRegistry::Get();
    r.Register<Camera>("Camera");
    r.Register<VirtualCamera>("VirtualCamera");
    r.Register<CameraBrain>("CameraBrain");
}

}  // namespace engine
