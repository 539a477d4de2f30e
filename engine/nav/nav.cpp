/*
 * Enters both navigation components in the shared type registry under their class names.
 */
#include "engine/nav/nav.h"

#include "engine/core/type_registry.h"

namespace engine {

void RegisterNavTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<NavSurface>("NavSurface");
    registry.Register<NavAgent>("NavAgent");
}

}  // namespace engine
