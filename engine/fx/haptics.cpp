#include "engine/fx/haptics.h"

#include "engine/core/scene.h"

namespace engine {

Haptics& Haptics::Of(Scene& scene) {
    return scene.System<Haptics>();
}

void Haptics::RigidImpact() {
    ++requests;
    if (!enabled) return;
    ++pulses;
    if (motor != nullptr) motor->Pulse();
}

}  // namespace engine
