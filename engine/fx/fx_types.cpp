/*
 * Adds the particle effect and audio source components to the shared type registry.
 */
#include "engine/core/type_registry.h"
#include "engine/fx/fx.h"

namespace engine {

void RegisterFxTypes() {
    TypeRegistry::Get().Register<ParticleEffect>("ParticleEffect");
    TypeRegistry::Get().Register<AudioSource>("AudioSource");
}

}  // namespace engine
