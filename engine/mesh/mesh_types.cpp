/*
 * Enters MeshRenderer in the shared type registry under its class name.
 */
#include "engine/mesh/mesh_types.h"

#include "engine/core/type_registry.h"
#include "engine/mesh/mesh_renderer.h"

namespace engine {

void RegisterMeshTypes() {
    TypeRegistry::Get().Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
