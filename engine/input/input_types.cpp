/*
 * Adds the virtual stick component to the shared type registry.
 */
#include "engine/input/input_types.h"

#include "engine/core/type_registry.h"

namespace engine {

void RegisterInputTypes() {
    TypeRegistry::Get().Register<VirtualStick>("VirtualStick");
}

}  // namespace engine
