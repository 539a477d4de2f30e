#include "game/managers/particle_manager.h"

#include "engine/core/type_builder.h"
#include "engine/tween/tweens.h"
#include "game/managers/scene_instance.h"

namespace game {

void ParticleManager::Describe(engine::TypeBuilder<ParticleManager>& t) {
    t.OnePerScene();
    t.Field("unlockVfx", &ParticleManager::unlockVfx);
    t.Field("upgradeVfx", &ParticleManager::upgradeVfx);
}

ParticleManager* ParticleManager::Instance(const engine::Scene& scene) {
    return SceneInstance<ParticleManager>::Of(scene);
}

void ParticleManager::Awake() {
    SceneInstance<ParticleManager>::Publish(*this);
}

void ParticleManager::PlayUnlockVfxAt(glm::vec3 position) {
    PlayAt(unlockVfx, position);
}
void ParticleManager::PlayUpgradeVfxAt(glm::vec3 position) {
    PlayAt(upgradeVfx, position);
}

void ParticleManager::PlayAt(const engine::Ref<engine::ParticleEffect>& effect, glm::vec3 position) {
    if (!effect) return;
    // The move lands on the tween library's next update; the effect plays from there. The
    // effect may be gone by then, so the completion holds a checked reference.
    engine::Tweens::Of(scene())
        .Move(effect->transform(), position, 0)
        .SetEase(engine::Ease::Linear)
        .OnComplete([effect] {
            if (effect) effect->Play();
        });
}

}  // namespace game
