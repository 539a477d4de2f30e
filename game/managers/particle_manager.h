#pragma once
// Owns the scene's one unlock effect and one upgrade effect and plays them where asked. A
// second call moves the same effect and restarts it; nothing is spawned.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/fx/particle_effect.h"

namespace game {

class ParticleManager : public engine::Component {
public:
    // The scene's effect player, published when it wakes; nullptr when the scene has none.
    static ParticleManager* Instance(const engine::Scene& scene);

    engine::Ref<engine::ParticleEffect> unlockVfx;
    engine::Ref<engine::ParticleEffect> upgradeVfx;

    void Awake() override;

    void PlayUnlockVfxAt(glm::vec3 position);
    void PlayUpgradeVfxAt(glm::vec3 position);

    static void Describe(engine::TypeBuilder<ParticleManager>& t);

private:
    void PlayAt(const engine::Ref<engine::ParticleEffect>& effect, glm::vec3 position);
};

}  // namespace game
